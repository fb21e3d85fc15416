// How many questions a snippet may put to the user. Only one command question is open in the
// whole page at a time (a second one, from any snippet, is refused while it is), so a question
// can never be swapped for another under the user's click; and a snippet that asks again and
// again, whatever the answers, is refused after a few questions a minute instead of trapping the
// page in dialogs.
export const QUESTIONS_PER_WINDOW = 3;
export const QUESTION_WINDOW_MS = 60_000;

export const QUESTION_OPEN = 'Another command is waiting for your answer';
export const TOO_MANY_QUESTIONS = 'Too many command requests from this snippet; try again in a minute';

export interface RateLimit {
  // Whether one more may go now; an allowed one is counted.
  take(): boolean;
}

export function rateLimit(max: number, windowMs: number, now: () => number = Date.now): RateLimit {
  const times: number[] = [];
  return {
    take() {
      const t = now();
      while (times.length && t - times[0]! >= windowMs) times.shift();
      if (times.length >= max) return false;
      times.push(t);
      return true;
    },
  };
}

let open = false;

// Asks through `show` unless a question is open or `limit` is used up, which reject with the
// reason, so the snippet's call fails with it and no dialog appears.
export async function askOnce<T>(limit: RateLimit, show: () => Promise<T>): Promise<T> {
  if (open) throw new Error(QUESTION_OPEN);
  if (!limit.take()) throw new Error(TOO_MANY_QUESTIONS);
  open = true;
  try {
    return await show();
  } finally {
    open = false;
  }
}
