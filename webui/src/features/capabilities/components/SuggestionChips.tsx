// The agent's suggestions under the chat input: one chip per item; picking one hands it to the
// page, which starts the todo. Shown only while the agent is idle.
import { useChips, type Chip } from '../../../entities/surfaces';

export interface SuggestionChipsProps {
  todoId: string;
  idle?: boolean;
  disabled?: boolean;
  onPick(chip: Chip): void;
}

export function SuggestionChips({ todoId, idle = true, disabled = false, onPick }: SuggestionChipsProps) {
  const chips = useChips(todoId);
  if (!idle || !chips?.length) return null;
  return (
    <ul className="suggestion-chips" aria-label="Suggestions from the agent">
      {chips.map((c, i) => (
        <li key={`${i}-${c.title}`}>
          <button type="button" className="chip" data-priority={c.priority} title={c.body ?? c.title} disabled={disabled} onClick={() => onPick(c)}>
            {c.title}
          </button>
        </li>
      ))}
    </ul>
  );
}
