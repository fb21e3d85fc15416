// What a floating window shows. The todo page and the composer are other modules: each registers
// how to draw its kind of window; until one has, a todo window shows the todo's title and state
// with a way to open it in full.
import type { ReactNode } from 'react';
import type { SurfaceRef } from '../../lib/surfaceRef';
import { useTodo, useWorkspaceStore } from '../../entities/workspace';

export type WindowKind = 'todo' | 'new-todo' | 'connect' | 'stream' | 'show' | 'url';

export interface WindowContentProps {
  id: string;
  ref: SurfaceRef | null;
  viewId: string | null;
  title: string;
}

type Drawer = (props: WindowContentProps) => ReactNode;
const drawers = new Map<WindowKind, Drawer>();

export function registerWindowContent(kind: WindowKind, draw: Drawer): () => void {
  drawers.set(kind, draw);
  return () => {
    if (drawers.get(kind) === draw) drawers.delete(kind);
  };
}

const STATUS_TEXT: Record<string, string> = { WAITING_FOR_USER: 'Waiting for you', REVIEW_REQUESTED: 'Review requested', READY: 'Ready', RUNNING: 'Running', DONE: 'Done', ERROR: 'Failed', PAUSED: 'Paused', TODO: 'Queued' };

function TodoSummary({ todoId, viewId, title }: { todoId: string; viewId: string | null; title: string }) {
  const todo = useTodo(todoId);
  const status = todo.data?.status;
  return (
    <div className="floating-window-placeholder">
      <p className="floating-window-summary">{todo.data?.content || title}</p>
      <p className="muted">{todo.isPending ? 'Loading…' : todo.isError ? 'This todo could not be loaded.' : status ? (STATUS_TEXT[status] ?? status.toLowerCase().replace(/_/g, ' ')) : ''}</p>
      <button type="button" className="button" onClick={() => useWorkspaceStore.getState().openTodo(viewId, todoId)}>
        Open todo
      </button>
    </div>
  );
}

function describe(ref: SurfaceRef | null): string {
  if (!ref) return 'Describe a new todo.';
  switch (ref.kind) {
    case 'connect':
      return ref.reason ?? `Connect ${ref.key} on ${ref.deviceId}.`;
    case 'stream':
      return `Sign in to ${ref.toolKey} on ${ref.deviceId}.`;
    default:
      return ref.ref;
  }
}

export function windowContent(p: WindowContentProps): ReactNode {
  const kind: WindowKind = p.ref ? p.ref.kind : 'new-todo';
  const draw = drawers.get(kind);
  if (draw) return draw(p);
  if (p.ref?.kind === 'todo') return <TodoSummary todoId={p.ref.todoId} viewId={p.viewId} title={p.title} />;
  return (
    <div className="floating-window-placeholder">
      <p className="muted">{describe(p.ref)}</p>
    </div>
  );
}
