// The notification bell: the user's feed, the unread ones counted on the bell. Opening an entry
// marks it read and goes to its todo, inside its project's view when the project is known.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { trpc } from '../../lib/api/trpc';
import type { FeedEntry } from '../../lib/api/router';
import { Popover, PopoverContent, PopoverTrigger } from '../../components/ui/popover';
import { isTodoId, isViewId } from '../../lib/ids';
import { appNavigate } from '../../entities/workspace';
import { BellIcon } from './icons';

type Entry = FeedEntry & { scope: string; read: boolean };
const MESSAGE_LIMIT = 120;
const cut = (text: string) => (text.length > MESSAGE_LIMIT ? `${text.slice(0, MESSAGE_LIMIT)}...` : text);

export function NotificationBell() {
  const qc = useQueryClient();
  const feed = useQuery(trpc.feed.list.queryOptions({}));
  const [open, setOpen] = useState(false);
  const markRead = useMutation(trpc.feed.markRead.mutationOptions({ onSettled: () => qc.invalidateQueries({ queryKey: trpc.feed.list.queryKey() }) }));
  const entries = (feed.data ?? []) as Entry[];
  const unread = entries.filter((e) => !e.read).length;
  const openEntry = (e: Entry) => {
    setOpen(false);
    if (!e.read) markRead.mutate({ scope: e.scope, seqs: [e.seq] });
    // The ids come from the backend's feed: only real ids become a path, never other segments.
    if (!e.todoId || !isTodoId(e.todoId)) return;
    appNavigate(e.projectId && isViewId(e.projectId) ? `/${e.projectId}/${e.todoId}` : `/t/${e.todoId}`);
  };
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <button type="button" className="icon-button notification-bell" aria-label={unread ? `${unread} unread notifications` : 'Notifications'}>
          <BellIcon />
          {unread ? <span className="notification-count" aria-hidden="true">{unread > 99 ? '99+' : unread}</span> : null}
        </button>
      </PopoverTrigger>
      <PopoverContent align="start" className="popover notification-list" aria-label="Notifications">
        {entries.length === 0 ? (
          <p className="field-note">{feed.isPending ? 'Loading…' : feed.isError ? 'Notifications could not be loaded.' : 'No notifications yet.'}</p>
        ) : (
          <ul>
            {entries.map((e) => (
              <li key={`${e.scope}:${e.seq}`}>
                <button type="button" className="notification-entry" data-unread={e.read ? undefined : true} onClick={() => openEntry(e)}>
                  <span className="notification-title">{e.title || 'TODO'}</span>
                  {e.message ? <span className="notification-message">{cut(e.message)}</span> : null}
                </button>
              </li>
            ))}
          </ul>
        )}
      </PopoverContent>
    </Popover>
  );
}
