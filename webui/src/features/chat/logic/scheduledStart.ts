// How a user message that waits for its todo's start starts: at a time, or by hand.
import type { Message } from '../../../lib/api/router';
import { NEVER_MS, awaitsStart } from '../../../entities/todos';
import type { ChatTodo } from './messages';

export type ScheduledStart = { manual: true } | { manual: false; at: number };

export function scheduledStartOf(message: Message, todo: Pick<ChatTodo, 'status' | 'kind'>, now: number): ScheduledStart | null {
  if (message.role !== 'user' || !awaitsStart(todo, message, now)) return null;
  const at = Number(message.scheduledTimestamp);
  return at === NEVER_MS ? { manual: true } : { manual: false, at };
}
