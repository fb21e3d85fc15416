// How much markdown one task may parse. A chat drawn for the first time parses what fits and
// shows the rest as plain text until later tasks parse it, the last asked for first (the newest
// text, at the bottom, where the view opens), each task again up to the budget.
export const TASK_PARSE_MS = 8;

let spent = 0;
let resetting = false;
const waiting = new Set<() => void>();
let draining = false;

export function spendParse(ms: number): void {
  spent += ms;
  if (resetting) return;
  resetting = true;
  setTimeout(() => {
    spent = 0;
    resetting = false;
  }, 0);
}

export const parseBudgetLeft = () => spent < TASK_PARSE_MS;

function drain() {
  draining = false;
  spent = 0;
  while (waiting.size > 0 && parseBudgetLeft()) {
    const fn = Array.from(waiting).at(-1)!;
    waiting.delete(fn);
    fn();
  }
  if (waiting.size > 0) schedule();
}

function schedule() {
  if (draining) return;
  draining = true;
  setTimeout(drain, 0);
}

// `parse` runs in a later task with budget left; it should parse at once (synchronously), so the
// task can tell what is left. Returns the cancel.
export function whenParseBudget(parse: () => void): () => void {
  waiting.add(parse);
  schedule();
  return () => waiting.delete(parse);
}
