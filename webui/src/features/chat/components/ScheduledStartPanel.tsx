// Under a user message that waits to start its todo: what will be sent, when it starts, and a
// way to start it now. Starting shows at once and is put back when the backend refuses it.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import type { Message, TodoDetail } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { todoQuery } from '../../../entities/todos';
import type { ScheduledStart } from '../logic/scheduledStart';
import { errorText } from '../../../lib/errors';

const when = new Intl.DateTimeFormat(undefined, { weekday: 'short', day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });

export interface ScheduledStartPanelProps {
  todoId: string;
  message: Message;
  start: ScheduledStart;
  agentSettingsId: string | null;
  interactive: boolean;
}

export function ScheduledStartPanel({ todoId, message, start, agentSettingsId, interactive }: ScheduledStartPanelProps) {
  const qc = useQueryClient();
  const key = todoQuery(todoId).queryKey;
  const run = useMutation(
    trpc.todo.updateAndStart.mutationOptions({
      onMutate: () => {
        const before = qc.getQueryData<TodoDetail>(key);
        if (before) {
          qc.setQueryData<TodoDetail>(key, {
            ...before,
            status: 'TODO',
            messages: before.messages.map((m) => (m.id === message.id ? { ...m, scheduledTimestamp: 0 } : m)),
          });
        }
        return { before };
      },
      onError: (e, _input, context) => {
        if (context?.before) qc.setQueryData(key, context.before);
        showError('Error', errorText(e));
      },
    }),
  );
  const text = typeof message.content === 'string' ? message.content.trim() : '';
  const label = start.manual ? 'Waits for a manual start' : `Starts ${when.format(start.at)}`;
  return (
    <section className="chat-scheduled" aria-label="Scheduled start">
      {text ? <p className="chat-text">{text}</p> : null}
      <div className="chat-scheduled-row">
        <span className="chat-scheduled-when">
          <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true">
            <circle cx="8" cy="8" r="6.25" />
            <path d="M8 4.5V8l2.5 1.5" />
          </svg>
          {label}
        </span>
        {interactive ? (
          <button
            type="button"
            className="chat-button chat-button-primary"
            disabled={run.isPending}
            onClick={() => run.mutate({ todoId, messageId: message.id, ...(agentSettingsId ? { agentSettings: agentSettingsId } : {}) })}
          >
            {run.isPending ? 'Starting…' : 'Start now'}
          </button>
        ) : null}
      </div>
    </section>
  );
}
