// Whether the composer edits the todo's waiting message: the last user message is scheduled for
// later or for a manual start, and the todo is paused, scheduled or proposed (or not made yet).
import type { Message, TodoStatus } from '../../../lib/api/router';
import { scheduledForLater, START_WAITING_STATUSES } from '../../../entities/todos';
import { MANUAL_START } from './send';

export interface WaitingState {
  state: 'normal' | 'waiting_message';
  messageId: string | null;
  manualStart: boolean;
}

export function waitingState(status: TodoStatus | null, messages: readonly Message[], now = Date.now()): WaitingState {
  const last = [...messages].reverse().find((m) => m.role === 'user' || m.role === 'USER');
  const at = Number((last as { scheduledTimestamp?: number } | undefined)?.scheduledTimestamp ?? 0);
  const waits = !!last && scheduledForLater(at, now);
  if (!waits || (status !== null && !START_WAITING_STATUSES.has(status))) return { state: 'normal', messageId: null, manualStart: false };
  return { state: 'waiting_message', messageId: last.id, manualStart: at === MANUAL_START };
}

export function placeholderFor(variant: 'chat' | 'cta', w: WaitingState): string {
  if (w.state === 'waiting_message') return w.manualStart ? 'Write your TODO - will require manual start...' : 'Write your TODO - will auto process...';
  return variant === 'chat' ? 'Write your TODO...' : 'What needs to be done?';
}
