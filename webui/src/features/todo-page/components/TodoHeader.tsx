// The page's header: back to the board, the status, the title (renamable), the panel toggle.
import { useEffect, useState } from 'react';
import type { Todo } from '../../../lib/api/router';
import { useUpdateTodoContent } from '../../todos';

export interface TodoHeaderProps {
  todo: Todo;
  readOnly: boolean;
  narrow: boolean;
  onBack(): void;
  panelShown: boolean;
  replacement: boolean;
  onTogglePanel(): void;
  narrowActions: { label: string; run(): void }[];
}

const statusText = (s: string) => s.charAt(0) + s.slice(1).toLowerCase().replace(/_/g, ' ');

function Title({ todo, readOnly }: { todo: Todo; readOnly: boolean }) {
  const update = useUpdateTodoContent(todo.projectId ?? '');
  const [text, setText] = useState(todo.content ?? '');
  useEffect(() => setText(todo.content ?? ''), [todo.content]);
  if (readOnly) return <h1 className="todo-title">{todo.content || 'Untitled'}</h1>;
  const save = () => {
    const t = text.trim();
    if (t && t !== todo.content) update.mutate({ todoId: todo.id, content: t });
    else setText(todo.content ?? '');
  };
  return (
    <h1 className="todo-title">
      <input
        className="todo-title-input"
        aria-label="Todo title"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={save}
        onKeyDown={(e) => {
          if (e.key === 'Enter') e.currentTarget.blur();
          else if (e.key === 'Escape') {
            setText(todo.content ?? '');
            e.currentTarget.blur();
          }
        }}
      />
    </h1>
  );
}

export function TodoHeader({ todo, readOnly, narrow, onBack, panelShown, replacement, onTogglePanel, narrowActions }: TodoHeaderProps) {
  return (
    <header className="todo-header" data-narrow={narrow || undefined}>
      <button type="button" className="todo-back" aria-label="Back to board" title="Board: return to your tasks" onClick={onBack}>
        ←
      </button>
      {!narrow ? (
        <span className="todo-logo" aria-hidden="true">
          Q
        </span>
      ) : null}
      <span className="todo-status" data-status={todo.status}>
        {statusText(String(todo.status))}
      </span>
      <Title todo={todo} readOnly={readOnly} />
      <div className="todo-header-actions">
        {narrow
          ? narrowActions.map((a) => (
              <button key={a.label} type="button" className="panel-button" onClick={a.run}>
                {a.label}
              </button>
            ))
          : !readOnly && !replacement ? (
              <button type="button" className="panel-button" aria-pressed={panelShown} onClick={onTogglePanel}>
                {panelShown ? 'Hide side panel' : 'Open side panel'}
              </button>
            )
          : null}
      </div>
    </header>
  );
}
