// The sub-todos this todo launched, each opening its own page.
import type { Todo } from '../../../lib/api/router';
import { useWorkspaceStore } from '../../../entities/workspace';

export function SubTodos({ children, viewId }: { children: Todo[]; viewId: string }) {
  return (
    <section className="subtodos-view" aria-label="Sub-todos">
      <header className="panel-view-head">
        <h2 className="panel-view-title">Sub-todos · {children.length}</h2>
      </header>
      <ul className="subtodos-list">
        {children.map((c) => (
          <li key={c.id}>
            <button type="button" className="subtodos-row" onClick={() => useWorkspaceStore.getState().openTodo(viewId, c.id)}>
              <span className="subtodos-title">{c.content || 'Untitled'}</span>
              <span className="subtodos-status">{String(c.status).toLowerCase().replace(/_/g, ' ')}</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
