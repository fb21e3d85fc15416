// When a user message waits for its todo to start: it is scheduled for later or for a manual
// start, and the todo has not started (paused, scheduled or proposed). A time that has passed no
// longer counts: the todo started then.
import type { TodoStatus } from '../../lib/api/router';
import { NEVER_MS } from './statusFilter';

export const START_WAITING_STATUSES: ReadonlySet<TodoStatus> = new Set<TodoStatus>(['PAUSED', 'SCHEDULED', 'PROPOSED']);

export function scheduledForLater(scheduledTimestamp: unknown, now = Date.now()): boolean {
  const at = Number(scheduledTimestamp ?? 0);
  return at === NEVER_MS || at > now;
}

// The scheduled-start panel stands in for such a message's text; an orchestrator's messages
// never wait.
export function awaitsStart(todo: { status: TodoStatus; kind?: string }, message: { role?: string; scheduledTimestamp?: unknown }, now = Date.now()): boolean {
  if (message.role === 'assistant' || todo.kind === 'orchestrator') return false;
  return START_WAITING_STATUSES.has(todo.status) && scheduledForLater(message.scheduledTimestamp, now);
}
