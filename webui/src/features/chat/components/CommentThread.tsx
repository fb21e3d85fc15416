// A message's comment thread: a chip while closed; open, its comments and the editor.
import { useState, type KeyboardEvent } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import type { ChatComment } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { openSignInDialog } from '../../../entities/auth';
import { ageText } from '../logic/dividers';
import { canDelete, canEdit, COMMENT_MAX, type CommentRights } from '../logic/comments';
import { AuthorAvatar } from './AuthorAvatar';
import { CloseIcon } from './icons';

export interface CommentThreadProps {
  todoId: string;
  messageId: string;
  comments: ChatComment[];
  rights: CommentRights;
  open: boolean;
  onOpen(open: boolean): void;
  onUseAsPrompt?(text: string): void;
  side: boolean;
  alignRight: boolean;
  // The comments have not arrived yet: the thread says so instead of offering or refusing an editor.
  loading?: boolean;
}

function useCommentWrites(todoId: string) {
  const qc = useQueryClient();
  const key = trpc.comment.list.queryKey({ todoId });
  const optimistic = (fn: (l: ChatComment[]) => ChatComment[]) => {
    const before = qc.getQueryData<ChatComment[]>(key);
    qc.setQueryData<ChatComment[]>(key, fn(before ?? []));
    return { before };
  };
  const rollback = (_e: unknown, _v: unknown, ctx: { before?: ChatComment[] } | undefined) => qc.setQueryData(key, ctx?.before);
  const settle = () => void qc.invalidateQueries({ queryKey: key });
  const add = useMutation(
    trpc.comment.add.mutationOptions({
    onMutate: (v) => optimistic((l) => [...l, { id: `temp-${Date.now()}`, messageId: v.messageId, authorId: 'me', content: v.content, createdAt: Date.now() }]),
    onError: rollback,
    onSettled: settle,
    }),
  );
  const edit = useMutation(
    trpc.comment.edit.mutationOptions({
    onMutate: (v) => optimistic((l) => l.map((c) => (c.id === v.commentId ? { ...c, content: v.content, editedAt: Date.now() } : c))),
    onError: rollback,
    onSettled: settle,
    }),
  );
  const remove = useMutation(
    trpc.comment.delete.mutationOptions({
    onMutate: (v) => optimistic((l) => l.filter((c) => c.id !== v.commentId)),
    onError: rollback,
    onSettled: settle,
    }),
  );
  const resolve = useMutation(
    trpc.comment.resolve.mutationOptions({
    onMutate: (v) => optimistic((l) => l.map((c) => (c.messageId === v.messageId ? { ...c, resolved: v.resolved } : c))),
    onError: rollback,
    onSettled: settle,
    }),
  );
  return { add, edit, remove, resolve };
}

function Editor({ placeholder, initial = '', onSubmit, onCancel }: { placeholder: string; initial?: string; onSubmit(t: string): Promise<unknown>; onCancel(): void }) {
  const [text, setText] = useState(initial);
  const send = async () => {
    const t = text.trim();
    if (!t) return;
    setText('');
    try {
      await onSubmit(t);
    } catch {
      setText(t);
    }
  };
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void send();
    } else if (e.key === 'Escape') onCancel();
  };
  return <textarea className="chat-comment-editor" aria-label={placeholder} placeholder={placeholder} maxLength={COMMENT_MAX} rows={2} value={text} onChange={(e) => setText(e.target.value)} onKeyDown={onKey} />;
}

export function CommentThread({ todoId, messageId, comments, rights, open, onOpen, onUseAsPrompt, side, alignRight, loading = false }: CommentThreadProps) {
  const w = useCommentWrites(todoId);
  const [editing, setEditing] = useState<string | null>(null);
  const resolved = comments.length > 0 && comments.every((c) => c.resolved);
  const cls = `chat-thread${side ? ' chat-thread-side' : ''}${alignRight ? ' chat-thread-right' : ''}`;
  if (!open) {
    if (comments.length === 0) return null;
    const last = comments[comments.length - 1]!;
    return (
      <button type="button" className={`${cls} chat-thread-chip`} onClick={() => onOpen(true)} aria-label={`Open comments (${comments.length})`}>
        {resolved ? (
          <span className="chat-avatar" aria-hidden="true">
            ✓
          </span>
        ) : (
          <AuthorAvatar author={{ name: last.authorName ?? null, picture: last.authorPicture ?? null }} />
        )}
        <span className="chat-thread-chip-text">{last.content}</span>
        <span className="chat-thread-count">{comments.length}</span>
      </button>
    );
  }
  const now = Date.now();
  return (
    <section className={cls} aria-label="Comments">
      <header className="chat-thread-head">
        {resolved ? <span className="chat-thread-resolved">Resolved</span> : null}
        {rights.canModerate && comments.length > 0 ? (
          <button type="button" className="chat-button" onClick={() => w.resolve.mutate({ todoId, messageId, resolved: !resolved })}>
            {resolved ? 'Reopen' : 'Resolve'}
          </button>
        ) : null}
        <button type="button" className="chat-icon-button" aria-label="Close comments" onClick={() => onOpen(false)}>
          <CloseIcon />
        </button>
      </header>
      <ul className="chat-comments">
        {comments.map((c) => (
          <li key={c.id} className="chat-comment" data-pending={c.id.startsWith('temp-') || undefined}>
            <div className="chat-comment-meta">
              <strong>{c.authorName ?? 'Someone'}</strong> {ageText(now - c.createdAt)}
              {c.editedAt ? ' · edited' : ''}
            </div>
            {c.quote?.exact ? <blockquote className="chat-comment-quote">{c.quote.exact}</blockquote> : null}
            {editing === c.id ? (
              <Editor placeholder="Edit comment" initial={c.content} onSubmit={(t) => w.edit.mutateAsync({ todoId, commentId: c.id, content: t }).then(() => setEditing(null))} onCancel={() => setEditing(null)} />
            ) : (
              <p className="chat-comment-text">{c.content}</p>
            )}
            <div className="chat-comment-actions">
              {canEdit(c, rights, now) ? (
                <button type="button" className="chat-link-button" onClick={() => setEditing(c.id)}>
                  Edit
                </button>
              ) : null}
              {canDelete(c, rights) ? (
                <button type="button" className="chat-link-button" onClick={() => w.remove.mutate({ todoId, commentId: c.id })}>
                  Delete
                </button>
              ) : null}
              {onUseAsPrompt && rights.canModerate ? (
                <button type="button" className="chat-link-button" onClick={() => onUseAsPrompt(`${c.authorName ?? 'Someone'} commented:\n${c.content}`)}>
                  Use as prompt
                </button>
              ) : null}
            </div>
          </li>
        ))}
      </ul>
      {loading ? (
        <p className="chat-thread-note" role="status">
          Loading…
        </p>
      ) : rights.canComment ? (
        <Editor placeholder={comments.length > 0 ? 'Reply…' : 'Add a comment…'} onSubmit={(t) => w.add.mutateAsync({ todoId, messageId, content: t })} onCancel={() => onOpen(false)} />
      ) : !rights.signedIn && rights.commentsEnabled ? (
        <button type="button" className="chat-button" onClick={() => openSignInDialog()}>
          Sign in to comment
        </button>
      ) : (
        <p className="chat-thread-note">Comments are turned off for this TODO.</p>
      )}
    </section>
  );
}
