// The system prompt: a text box that grows with its text, and the snippets as toggle chips.
// While the global message is empty it shows the starter defaults; any edit saves them.
import { useLayoutEffect, useRef } from 'react';
import { useDraft } from '../hooks/useDraft';
import { STARTER_MESSAGE, STARTER_NOTE, messageParameters, snippetOrder, toggleSnippet } from '../utils/snippets';

const MIN_HEIGHT = 120;
const MAX_HEIGHT = 400;

export function PromptEditor({
  message,
  starters,
  onSave,
  label,
}: {
  message: string;
  // The global scope with an empty message: the starter defaults stand in for it.
  starters: boolean;
  onSave: (message: string) => void;
  label: string;
}) {
  const showing = starters && !message ? STARTER_MESSAGE : message;
  const field = useDraft(showing, onSave);
  const text = field.draft;
  const box = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, el.scrollHeight))}px`;
  }, [text]);

  const params = messageParameters(text);
  const startersShowing = starters && !message && !field.dirty;
  return (
    <div className="prompt-editor">
      <textarea
        ref={box}
        aria-label={label}
        value={text}
        placeholder="Instructions for this agent"
        onChange={(e) => field.edit(e.target.value)}
        onBlur={() => field.dirty && field.commit()}
      />
      {startersShowing ? <p className="field-note">{STARTER_NOTE}</p> : null}
      {params.length ? (
        <p className="field-note">Active parameters: {params.join(', ')} - these will be automatically replaced with current values.</p>
      ) : null}
      <div className="snippet-chips" role="group" aria-label="Snippets">
        {snippetOrder(text).map(({ name, active }) => (
          <button
            key={name}
            type="button"
            className="chip"
            aria-pressed={active}
            onClick={() => field.commit(toggleSnippet(text, name))}
          >
            {name}
          </button>
        ))}
      </div>
    </div>
  );
}
