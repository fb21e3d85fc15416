// The comment button of a message or a turn: the thread on a shared todo; on one the viewer may
// share, a note that offers to share it first.
import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { Popover, PopoverContent, PopoverTrigger } from '../../../components/ui/popover';
import { showError } from '../../../components/ui/toast';
import { todoQuery } from '../../../entities/todos';
import type { CommentRights } from '../logic/comments';
import { CommentIcon } from './icons';

export function CommentButton({ todoId, rights, onOpenThread }: { todoId: string; rights: CommentRights; onOpenThread(): void }) {
  const [note, setNote] = useState(false);
  const qc = useQueryClient();
  const share = useMutation(trpc.todo.update.mutationOptions());
  if (rights.shared) {
    return (
      <button type="button" className="chat-icon-button" aria-label="Comment" title="Comment" onClick={onOpenThread}>
        <CommentIcon />
      </button>
    );
  }
  if (!rights.canModerate) return null;
  return (
    <Popover open={note} onOpenChange={setNote}>
      <PopoverTrigger asChild>
        <button type="button" className="chat-icon-button" aria-label="Comment" title="Comment">
          <CommentIcon />
        </button>
      </PopoverTrigger>
      <PopoverContent className="chat-popover chat-share-note" aria-label="Comments work on shared TODOs">
        <h3 className="chat-popover-title">Comments work on shared TODOs</h3>
        <p>
          Discuss any message with teammates and people you share the link with — like notes in a doc. Comments are for people only: the agent never sees them unless you
          pick “Use as prompt”.
        </p>
        <p className="chat-muted">Sharing makes this TODO viewable by anyone with the link.</p>
        <div className="chat-popover-actions">
          <button type="button" className="chat-button" onClick={() => setNote(false)}>
            Not now
          </button>
          <button
            type="button"
            className="chat-button chat-button-primary"
            disabled={share.isPending}
            onClick={async () => {
              try {
                await share.mutateAsync({ todoId, isPublic: true });
                await qc.invalidateQueries({ queryKey: todoQuery(todoId).queryKey });
                setNote(false);
                onOpenThread();
              } catch {
                showError('Share failed');
              }
            }}
          >
            Share &amp; comment
          </button>
        </div>
      </PopoverContent>
    </Popover>
  );
}
