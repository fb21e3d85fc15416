// When a user message waits to start its todo: scheduled for later, or kept for a manual start,
// while the todo is paused, scheduled or proposed (an orchestrator's thread never waits).
import type { Message, TodoStatus } from '../../../lib/api/router';
import { NEVER_MS } from '../../todos';
import { isAgent, type ChatTodo } from './messages';

const WAITING = new Set<TodoStatus>(['PAUSED', 'SCHEDULED', 'PROPOSED']);

export type ScheduledStart = { manual: true } | { manual: false; at: number };

export function scheduledStartOf(message: Message, todo: Pick<ChatTodo, 'status' | 'kind'>, now: number): ScheduledStart | null {
  if (isAgent(message) || todo.kind === 'orchestrator' || !WAITING.has(todo.status)) return null;
  const at = typeof message.scheduledTimestamp === 'number' ? message.scheduledTimestamp : 0;
  if (at === NEVER_MS) return { manual: true };
  return at > now ? { manual: false, at } : null;
}
