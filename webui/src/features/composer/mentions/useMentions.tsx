// The composer's mention picker: in a todo's chat, typing "@" at the start of a message lists the
// commands of the agent's workspace (unless the user turned that source off in the settings); arrows move, Enter
// or Tab puts "@name " in the field, Escape closes the list until the text changes.
import { useId, useState, type KeyboardEvent, type RefObject } from 'react';
import { useUserSettings } from '../../../entities/auth';
import { enabledMentionSources } from '../../../entities/settings';
import { matchCommands, mentionQuery } from './matching';
import { useWorkspaceCommands } from './useWorkspaceCommands';
import './mentions.css';

// A command runs only from a message sent into a todo's chat; a new todo or a waiting message
// goes out as typed, so there the picker would offer something that does nothing.
export const mentionsRun = (variant: 'chat' | 'cta', todoId: string | null, state: 'normal' | 'waiting_message') => variant === 'chat' && Boolean(todoId) && state === 'normal';

interface Options {
  text: string;
  setText(text: string): void;
  agentSettingsId: string | null;
  projectId: string;
  disabled?: boolean;
  field: RefObject<HTMLTextAreaElement | null>;
}

export function useMentions({ text, setText, agentSettingsId, projectId, disabled, field }: Options) {
  const listId = useId();
  const sources = enabledMentionSources(useUserSettings((s) => s?.['disabledMentionSources']));
  const [dismissed, setDismissed] = useState<string | null>(null);
  const [active, setActive] = useState(0);
  const query = disabled || !sources.has('commands') || dismissed === text ? null : mentionQuery(text);
  const commands = useWorkspaceCommands(agentSettingsId, projectId, query !== null);
  const matches = query !== null && commands.data ? matchCommands(commands.data.names, query) : [];
  const open = query !== null;
  const current = Math.min(active, Math.max(0, matches.length - 1));

  const choose = (name: string) => {
    const next = `@${name} `;
    setText(next);
    setActive(0);
    requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.setSelectionRange(next.length, next.length);
    });
  };

  // True when the key was the picker's.
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>): boolean => {
    if (!open || e.nativeEvent.isComposing) return false;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      setDismissed(text);
      return true;
    }
    if (matches.length === 0) return false;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      const step = e.key === 'ArrowDown' ? 1 : -1;
      setActive((current + step + matches.length) % matches.length);
      return true;
    }
    if ((e.key === 'Enter' && !e.shiftKey) || e.key === 'Tab') {
      e.preventDefault();
      choose(matches[current]!);
      return true;
    }
    return false;
  };

  const optionId = (i: number) => `${listId}-${i}`;
  const status = !open
    ? null
    : commands.isPending
      ? 'Looking for workspace commands…'
      : commands.isError
        ? "The workspace's commands could not be listed."
        : !commands.data?.workspace
          ? 'This agent has no workspace folder with commands.'
          : matches.length === 0
            ? query
              ? `No workspace command starts with or contains "${query}".`
              : 'No commands in this workspace.'
            : null;

  const list = open ? (
    <div className="composer-mentions">
      {matches.length > 0 ? (
        <ul className="composer-mention-list" role="listbox" id={listId} aria-label="Workspace commands">
          {matches.map((name, i) => (
            <li
              key={name}
              id={optionId(i)}
              role="option"
              aria-selected={i === current}
              className="composer-mention"
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => choose(name)}
            >
              @{name}
            </li>
          ))}
        </ul>
      ) : null}
      {status ? (
        <p className="composer-mention-status" role="status">
          {status}
        </p>
      ) : null}
    </div>
  ) : null;

  const fieldProps = {
    'aria-autocomplete': 'list' as const,
    'aria-expanded': matches.length > 0,
    'aria-controls': matches.length > 0 ? listId : undefined,
    'aria-activedescendant': matches.length > 0 ? optionId(current) : undefined,
  };
  return { list, onKeyDown, fieldProps };
}
