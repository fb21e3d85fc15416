// The page's header: back to the board, the status, the title (renamable), the panel toggle and
// the todo's actions.
import { useEffect, useState, type ReactNode } from 'react';
import type { Todo, TodoDetail } from '../../../lib/api/router';
import { errorText } from '../../../lib/errors';
import { useUpdateTodoContent } from '../../../entities/todos';
import { TodoActionsMenu } from './TodoActionsMenu';

export interface TodoHeaderProps {
  todo: TodoDetail;
  readOnly: boolean;
  narrow: boolean;
  onBack(): void;
  panelShown: boolean;
  replacement: boolean;
  onTogglePanel(): void;
  narrowActions: { label: string; run(): void }[];
  // The todo's tool connections button.
  tools?: ReactNode;
  // The machine a terminal can be opened on (its name), and opening it in the side panel.
  terminalOn?: string | null;
  onOpenTerminal?: () => void;
}

// The narrow header's panel actions as small pictures of the split they lead to.
function PanelIcon({ action }: { action: string }) {
  const fill = action === 'Expand side panel' ? 'M2.5 2.5h11v11h-11z' : action === 'Close side panel' ? '' : 'M2.5 2.5h11v5.5h-11z';
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true">
      <rect x="2.5" y="2.5" width="11" height="11" rx="1.5" />
      {fill ? <path d={fill} fill="currentColor" opacity="0.35" stroke="none" /> : <path d="M5.5 5.5l5 5M10.5 5.5l-5 5" />}
    </svg>
  );
}

const statusText = (s: string) => s.charAt(0) + s.slice(1).toLowerCase().replace(/_/g, ' ');

function Title({ todo, readOnly }: { todo: Todo; readOnly: boolean }) {
  const update = useUpdateTodoContent(todo.projectId ?? '');
  const [text, setText] = useState(todo.content ?? '');
  const [error, setError] = useState<string | null>(null);
  useEffect(() => setText(todo.content ?? ''), [todo.content]);
  if (readOnly) return <h1 className="todo-title">{todo.content || 'Untitled'}</h1>;
  const save = () => {
    const t = text.trim();
    const before = todo.content ?? '';
    setError(null);
    if (t && t !== todo.content)
      update.mutate(
        { todoId: todo.id, content: t },
        {
          // The cache is rolled back; the field follows it even when the text was the same before.
          onError: (e) => {
            setText(before);
            setError(`Rename failed: ${errorText(e) || 'the title was not saved'}`);
          },
        },
      );
    else setText(before);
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
        aria-invalid={error ? true : undefined}
        aria-errormessage={error ? `${todo.id}-title-error` : undefined}
      />
      {error ? (
        <span className="todo-title-error" role="alert" id={`${todo.id}-title-error`}>
          {error}
        </span>
      ) : null}
    </h1>
  );
}

export function TodoHeader({ todo, readOnly, narrow, onBack, panelShown, replacement, onTogglePanel, narrowActions, tools, terminalOn, onOpenTerminal }: TodoHeaderProps) {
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
        {!readOnly ? tools : null}
        {narrow
          ? narrowActions.map((a) => (
              <button key={a.label} type="button" className="panel-button panel-button-icon" aria-label={a.label} title={a.label} onClick={a.run}>
                <PanelIcon action={a.label} />
              </button>
            ))
          : !readOnly && !replacement ? (
              <button type="button" className="panel-button" aria-pressed={panelShown} onClick={onTogglePanel}>
                {panelShown ? 'Hide side panel' : 'Open side panel'}
              </button>
            )
          : null}
        {!narrow && !readOnly ? <TodoActionsMenu todo={todo} terminalOn={terminalOn} onOpenTerminal={onOpenTerminal} /> : null}
      </div>
    </header>
  );
}
