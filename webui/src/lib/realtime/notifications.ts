// A notification entry is shown by one tab of the browser only: the tab that takes the entry's
// Web Lock and marks it in local storage first. A focused, visible tab claims at once, others a
// little later, so the tab the user looks at wins.
import { rpc } from '../api/trpc';
import { readStorage, writeStorage } from '../storage';
import { createLogger } from '../logger';
import { services, type ToastKind } from './services';

const log = createLogger('notifications');

export const CLAIM_MARK_MS = 60_000;
export const BACKGROUND_CLAIM_DELAY_MS = 300;
export const MAX_MESSAGE_CHARS = 120;
export const TASK_DONE_SOUND = '/sounds/task-done.mp3';

export interface FeedEntry {
  id: string;
  scope?: string;
  seq?: number;
  kind?: string;
  title?: string;
  message?: string;
  sender?: string;
  todoId?: string;
  link?: string;
}

const claimKey = (id: string) => `qlm:notif:${id}`;

function pageIsLookedAt(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'visible' && document.hasFocus();
}

function alreadyMarked(key: string, now: number): boolean {
  const mark = Number(readStorage('local', key));
  return Number.isFinite(mark) && mark > now;
}

// True when this tab won the entry.
export async function claimNotification(id: string): Promise<boolean> {
  const key = claimKey(id);
  if (!pageIsLookedAt()) await new Promise((r) => setTimeout(r, BACKGROUND_CLAIM_DELAY_MS));
  const mark = (): boolean => {
    const now = Date.now();
    if (alreadyMarked(key, now)) return false;
    writeStorage('local', key, String(now + CLAIM_MARK_MS));
    return true;
  };
  const locks = (typeof navigator !== 'undefined' ? (navigator as Navigator & { locks?: LockManager }).locks : undefined) ?? null;
  if (!locks) return mark();
  try {
    return await locks.request(key, { ifAvailable: true }, (lock) => (lock ? mark() : false));
  } catch {
    return mark();
  }
}

export function shorten(text: string): string {
  return text.length > MAX_MESSAGE_CHARS ? `${text.slice(0, MAX_MESSAGE_CHARS)}...` : text;
}

const KIND_TOAST: Record<string, ToastKind> = {
  todo_failed: 'error',
  todo_needs_you: 'warning',
  todo_recommended: 'info',
  todo_comment: 'info',
};

function linkOf(entry: FeedEntry): string {
  if (entry.link) return entry.link;
  if (!entry.todoId) return '/';
  const projectId = services().projectOfTodo(entry.todoId);
  return projectId ? `/${projectId}/${entry.todoId}` : `/t/${entry.todoId}`;
}

function opener(entry: FeedEntry): () => void {
  return () => {
    if (entry.scope && typeof entry.seq === 'number') {
      rpc()
        .feed.markRead.mutate({ scope: entry.scope, seqs: [entry.seq] })
        .catch((e: unknown) => log.error('Marking the notification read failed:', e));
    }
    services().navigate(linkOf(entry));
  };
}

export async function deliverNotification(entry: FeedEntry): Promise<void> {
  if (!entry?.id || !(await claimNotification(entry.id))) return;
  const s = services();
  const open = opener(entry);
  const hiddenOrUnfocused = !pageIsLookedAt();
  if (entry.scope === 'acct') {
    const text = entry.sender ? `${entry.sender}: ${entry.title || entry.message || ''}` : entry.title || 'Notification';
    s.toast('info', shorten(text), undefined, { onOpen: open });
    s.systemNotification('Notification', shorten(text), open);
    return;
  }
  const title = entry.title || 'TODO';
  const body = shorten(entry.message ?? '');
  const kind = KIND_TOAST[entry.kind ?? ''] ?? 'success';
  const onScreen = !!entry.todoId && s.shownTodos().todoIds.includes(entry.todoId);
  let toast = !onScreen;
  if (entry.kind === 'todo_done') {
    if (s.userSetting('playSoundOnTaskComplete')) s.playSound(TASK_DONE_SOUND);
    toast = toast && !!s.userSetting('showTodoCompletionToast');
  }
  if (toast) s.toast(kind, title, body || undefined, { onOpen: open });
  if (hiddenOrUnfocused) s.systemNotification(title, body, open);
}
