// The window of recent turns: how far back the column draws, so that a long chat costs what its
// last turns cost.
import type { Message } from '../../../lib/api/router';
import { isAgent, messageSize } from './messages';

export interface WindowLimits {
  turns: number;
  chars: number;
}
export const NORMAL_WINDOW: WindowLimits = { turns: 30, chars: 500_000 };
export const COMPACT_WINDOW: WindowLimits = { turns: 12, chars: 200_000 };

// Walking back from the last agent message, the first one at which either limit is reached;
// 0 when neither is.
export function windowStart(messages: Message[], limits: WindowLimits): number {
  let count = 0;
  let size = 0;
  for (let i = messages.length - 1; i >= 0; i--) {
    const m = messages[i]!;
    if (!isAgent(m)) continue;
    count++;
    size += messageSize(m);
    if (count >= limits.turns || size >= limits.chars) return i;
  }
  return 0;
}

// The messages drawn: from one before the start, so the question of the first answer shows.
export const shownFrom = (start: number) => (start > 0 ? start - 1 : 0);

export function agentsFrom(messages: Message[], start: number): number {
  let n = 0;
  for (let i = start; i < messages.length; i++) if (isAgent(messages[i]!)) n++;
  return n;
}

// For the same todo the start moves on only when the view sits settled at the bottom and twice
// the window's turns have piled up after it.
export function nextStart(messages: Message[], current: number, limits: WindowLimits, settled: boolean): number {
  if (!settled || agentsFrom(messages, current) < 2 * limits.turns) return current;
  return windowStart(messages, limits);
}

// One more window of the same size, over the messages before the current start.
export const olderStart = (messages: Message[], current: number, limits: WindowLimits) => windowStart(messages.slice(0, current), limits);
