import type { ComposerProps } from '../types';

export function Composer(props: ComposerProps) {
  return (
    <div id="message-input" className="composer" data-variant={props.variant ?? (props.todoId ? 'chat' : 'cta')}>
      <textarea aria-label="Message" disabled={props.disabled} />
    </div>
  );
}
