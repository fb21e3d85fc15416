// The todo page in place of a todo that could not be shown: what went wrong, the way home, and
// the action the error suggests (or a reload for an unexpected one).
import type { ErrorClass } from '../../../lib/errors';
import { appNavigate } from '../../../entities/workspace';

const ERROR_GLYPHS: Record<ErrorClass['icon'], string> = { 'alert-triangle': '\u26a0', info: '\u2139', 'alert-circle': '!' };

interface TodoPageErrorProps {
  title: string;
  text: string;
  reload: boolean;
  onHome(): void;
  shown?: ErrorClass;
}

export function TodoPageError({ title, text, reload, onHome, shown }: TodoPageErrorProps) {
  return (
    <div className="todo-page todo-page-error">
      <section className="todo-error-box" role="alert" aria-label={title} data-kind={shown?.kind}>
        {shown ? (
          <span className="todo-error-icon" aria-hidden="true">
            {ERROR_GLYPHS[shown.icon]}
          </span>
        ) : null}
        <h1 className="todo-error-title">{title}</h1>
        <p className="todo-error-text">{text}</p>
        <div className="todo-error-actions">
          <button type="button" className={reload ? 'panel-button' : 'panel-button panel-button-primary'} onClick={onHome}>
            Return to Home
          </button>
          {shown?.action ? (
            <button type="button" className="panel-button panel-button-primary" onClick={() => appNavigate(shown.action!.to)}>
              {shown.action.label}
            </button>
          ) : null}
          {reload && !shown?.action ? (
            <button type="button" className="panel-button panel-button-primary" onClick={() => window.location.reload()}>
              Reload Page
            </button>
          ) : null}
        </div>
      </section>
    </div>
  );
}
