// One todo on a group card: its status, its title (opens the todo), a proposal's start and
// dismiss. A drag starts from the row under the pointer or the focus: only that row of a card
// holds a draggable, so a change of drop target wakes a few dozen components, not every row.
import { memo, useLayoutEffect, useRef, type MouseEvent, type RefObject } from 'react';
import { useDraggable } from '@dnd-kit/core';
import type { Todo } from '../../../lib/api/router';
import { useWorkspaceStore } from '../../../entities/workspace';
import { useClaimStore } from '../../../entities/projects';
import { openTodoWindow } from '../../windows';
import { todoTitle } from '../logic/weights';
import { highlightPieces } from '../logic/highlight';

export const UNTITLED = 'Untitled Todo';

export interface RowActions {
  projectId: string;
  readOnly: boolean;
  start(todoId: string): void;
  dismiss(todoId: string): void;
  starting: string | undefined;
  // The words of the search in progress, marked wherever a row shows them.
  searchWords: readonly string[];
}

function Marked({ text, words }: { text: string; words: readonly string[] }) {
  if (words.length === 0) return <>{text}</>;
  return (
    <>
      {highlightPieces(text, words).map((piece, i) => (piece.hit ? <mark key={i}>{piece.text}</mark> : piece.text))}
    </>
  );
}

const RowBody = memo(function RowBody({ todo, hits, actions }: { todo: Todo; hits: string[] | undefined; actions: RowActions }) {
  const title = todoTitle(todo) || UNTITLED;
  const open = (e: MouseEvent<HTMLAnchorElement>) => {
    if (e.button !== 0 || e.metaKey || e.ctrlKey || e.altKey) return;
    e.preventDefault();
    // As a browser opens a link in a new window on Shift+click, the board opens the todo in a
    // floating window beside the others.
    if (e.shiftKey) {
      openTodoWindow(todo.id, { viewId: actions.projectId, title });
      return;
    }
    // A proposal in a workspace being previewed for a claim opens the claim instead.
    const claim = useClaimStore.getState();
    if (todo.status === 'PROPOSED' && claim.claim?.seedProjectId === actions.projectId) claim.openClaimDialog();
    else useWorkspaceStore.getState().openTodo(actions.projectId, todo.id);
  };
  return (
    <>
      <span className="status-dot" data-status={todo.status} aria-hidden="true" />
      <a className="card-row-title" href={`/t/${todo.id}`} onClick={open} title={`${title}\nShift+click: open in a window`}>
        <Marked text={title} words={actions.searchWords} />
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
          <Marked text={h} words={actions.searchWords} />
        </span>
      ))}
    </>
  );
});

interface RowProps {
  todo: Todo;
  slug: string;
  hits?: string[];
  actions: RowActions;
  hot: boolean;
  onHot(todoId: string): void;
}

type Listeners = ReturnType<typeof useDraggable>['listeners'];

// The draggable of the hot row, bound to the row's element without replacing it (so the focus
// and the pointer stay where they are when a row becomes hot).
function RowDrag({ todo, slug, row, listeners }: { todo: Todo; slug: string; row: RefObject<HTMLLIElement | null>; listeners: RefObject<Listeners | null> }) {
  const drag = useDraggable({ id: `todo:${todo.id}`, data: { type: 'todo', todo, slug } });
  const { setNodeRef } = drag;
  useLayoutEffect(() => {
    setNodeRef(row.current);
    listeners.current = drag.listeners;
    return () => {
      listeners.current = null;
    };
  }, [setNodeRef, row, listeners, drag.listeners]);
  useLayoutEffect(() => {
    row.current?.toggleAttribute('data-dragging', drag.isDragging);
  }, [row, drag.isDragging]);
  return null;
}

export const TodoCardRow = memo(function TodoCardRow({ todo, slug, hits, actions, hot, onHot }: RowProps) {
  const row = useRef<HTMLLIElement>(null);
  const listeners = useRef<Listeners | null>(null);
  return (
    <li
      ref={row}
      className="card-row"
      data-todo-id={todo.id}
      data-status={todo.status}
      aria-roledescription={actions.readOnly ? undefined : 'draggable todo'}
      tabIndex={actions.readOnly ? undefined : 0}
      // While a button is held the pressed row stays hot: its draggable is the one waiting for
      // the move that starts the drag, wherever that move goes.
      onPointerEnter={(e) => {
        if (e.buttons === 0) onHot(todo.id);
      }}
      onFocus={() => onHot(todo.id)}
      onPointerDown={(e) => listeners.current?.onPointerDown?.(e)}
      onKeyDown={(e) => {
        if (e.target === e.currentTarget) listeners.current?.onKeyDown?.(e);
      }}
    >
      {hot && !actions.readOnly ? <RowDrag todo={todo} slug={slug} row={row} listeners={listeners} /> : null}
      <RowBody todo={todo} hits={hits} actions={actions} />
    </li>
  );
});
