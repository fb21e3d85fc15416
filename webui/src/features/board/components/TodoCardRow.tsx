// One todo on a group card: its status, its title (opens the todo), a proposal's start and
// dismiss; it can be dragged onto another group or onto another todo.
import { memo, type MouseEvent } from 'react';
import { useDraggable, useDroppable } from '@dnd-kit/core';
import type { Todo } from '../../../lib/api/router';
import { useWorkspaceStore } from '../../workspace';
import { todoTitle } from '../logic/weights';

export const UNTITLED = 'Untitled Todo';

export interface RowActions {
  projectId: string;
  readOnly: boolean;
  start(todoId: string): void;
  dismiss(todoId: string): void;
  starting: string | undefined;
}

const RowBody = memo(function RowBody({ todo, hits, actions }: { todo: Todo; hits: string[] | undefined; actions: RowActions }) {
  const title = todoTitle(todo) || UNTITLED;
  const open = (e: MouseEvent<HTMLAnchorElement>) => {
    if (e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
    e.preventDefault();
    useWorkspaceStore.getState().openTodo(actions.projectId, todo.id);
  };
  return (
    <>
      <span className="status-dot" data-status={todo.status} aria-hidden="true" />
      <a className="card-row-title" href={`/t/${todo.id}`} onClick={open} title={title}>
        {title}
      </a>
      {todo.status === 'PROPOSED' && !actions.readOnly ? (
        <span className="card-row-actions">
          <button type="button" className="small primary" disabled={actions.starting !== undefined} onClick={() => actions.start(todo.id)} aria-label={`Start: ${title}`}>
            {actions.starting === todo.id ? 'Starting…' : 'Start'}
          </button>
          <button type="button" className="small" onClick={() => actions.dismiss(todo.id)} aria-label={`Dismiss: ${title}`}>
            Dismiss
          </button>
        </span>
      ) : null}
      {hits?.map((h, i) => (
        <span key={i} className="card-row-hit">
          {h}
        </span>
      ))}
    </>
  );
});

export function TodoCardRow({ todo, slug, hits, actions, dragging }: { todo: Todo; slug: string; hits?: string[]; actions: RowActions; dragging: boolean }) {
  const disabled = actions.readOnly || dragging;
  const drag = useDraggable({ id: `todo:${todo.id}`, data: { type: 'todo', todo, slug }, disabled: actions.readOnly });
  const drop = useDroppable({ id: `todo-target:${todo.id}`, data: { type: 'todo', todo, slug }, disabled });
  return (
    <li
      ref={(el) => {
        drag.setNodeRef(el);
        drop.setNodeRef(el);
      }}
      className="card-row"
      data-status={todo.status}
      data-dragging={drag.isDragging || undefined}
      data-over={drop.isOver || undefined}
      {...drag.listeners}
      {...drag.attributes}
      role="listitem"
      aria-roledescription="draggable todo"
    >
      <RowBody todo={todo} hits={hits} actions={actions} />
    </li>
  );
}
