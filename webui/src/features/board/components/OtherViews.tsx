// The board's list view of its todos, newest first (the time map is TimeView).
import { useMemo } from 'react';
import type { Todo } from '../../../lib/api/router';
import { useWorkspaceStore } from '../../../entities/workspace';
import { todoTitle } from '../logic/weights';
import { UNTITLED } from './TodoCardRow';

const open = (projectId: string, todoId: string) => useWorkspaceStore.getState().openTodo(projectId, todoId);

export function ListView({ todos, projectId }: { todos: readonly Todo[]; projectId: string }) {
  const sorted = useMemo(() => [...todos].sort((a, b) => b.createdAt - a.createdAt), [todos]);
  return (
    <ol className="timeline-list" aria-label="Todos, newest first">
      {sorted.map((t) => (
        <li key={t.id} className="card-row" data-status={t.status}>
          <span className="status-dot" data-status={t.status} aria-hidden="true" />
          <button type="button" className="timeline-title" onClick={() => open(projectId, t.id)}>
            {todoTitle(t) || UNTITLED}
          </button>
          <time className="timeline-date" dateTime={new Date(t.createdAt).toISOString()}>
            {new Date(t.createdAt).toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' })}
          </time>
        </li>
      ))}
    </ol>
  );
}
