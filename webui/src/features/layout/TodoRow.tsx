// One todo in the sidebar: its done box, its text (edited in place) and a drag handle of itself.
import { useState, type KeyboardEvent } from 'react';
import type { Todo } from '../../lib/api/router';
import { AppLink } from './AppLink';
import { PencilIcon, TrashIcon } from './icons';

export const UNTITLED = 'Untitled Todo';

export function TodoRow({
  todo,
  active,
  onRename,
  onDone,
  onDelete,
}: {
  todo: Todo;
  active: boolean;
  onRename(content: string): void;
  onDone(done: boolean): void;
  onDelete?(): void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const title = (todo.content ?? '').trim() || UNTITLED;
  const done = todo.status === 'DONE' || todo.status === 'ARCHIVED';
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      if (draft !== null && draft !== todo.content) onRename(draft);
      setDraft(null);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      setDraft(null);
    }
  };
  return (
    <li
      className="todo-row"
      data-active={active || undefined}
      data-status={todo.status}
      draggable={draft === null}
      onDragStart={(e) => e.dataTransfer.setData('text/plain', `/t/${todo.id}`)}
    >
      <input type="checkbox" className="todo-check" checked={done} aria-label={`Done: ${title}`} onChange={(e) => onDone(e.target.checked)} />
      {draft === null ? (
        <>
          <AppLink href={`/t/${todo.id}`} className="todo-title" aria-current={active ? 'page' : undefined} onDoubleClick={() => setDraft(todo.content)}>
            {title}
          </AppLink>
          <button type="button" className="todo-rename" aria-label={`Rename: ${title}`} onClick={() => setDraft(todo.content)}>
            <PencilIcon />
          </button>
          {onDelete ? (
            <button type="button" className="todo-rename" aria-label={`Delete: ${title}`} onClick={onDelete}>
              <TrashIcon />
            </button>
          ) : null}
        </>
      ) : (
        <input
          className="todo-edit"
          aria-label="Todo text"
          autoFocus
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={onKey}
          onBlur={() => setDraft(null)}
        />
      )}
    </li>
  );
}
