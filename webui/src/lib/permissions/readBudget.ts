// How much reading one script may take. The reader checks its budget as it goes; a script it
// cannot read within it is not read at all: it asks, with no pattern to keep.
//
// A short script is always read to the end, whatever the machine's load, so that it is decided
// the same way every time; only the work its nested scripts multiply is capped. A longer one has
// a deadline as well.
export const DECISION_BUDGET_MS = 100;
export const ALWAYS_READ_CHARS = 4096;
export const MAX_READ_STEPS = 20_000;

export interface ReadBudget {
  // Throws once the budget is spent; `exceeded` stays set, so that whoever catches what the
  // parser made of the throw still knows why it stopped.
  check(): void;
  readonly exceeded: boolean;
}

export class OverBudget extends Error {
  constructor() {
    super('the script takes too long to read');
  }
}

export function readBudget(ms: number, steps: number = MAX_READ_STEPS, now: () => number = () => performance.now()): ReadBudget {
  const end = now() + ms;
  let left = steps;
  let exceeded = false;
  return {
    check() {
      if (exceeded || --left < 0 || (ms !== Infinity && now() > end)) {
        exceeded = true;
        throw new OverBudget();
      }
    },
    get exceeded() {
      return exceeded;
    },
  };
}

export const budgetFor = (script: string): ReadBudget => readBudget(script.length > ALWAYS_READ_CHARS ? DECISION_BUDGET_MS : Infinity);

export const UNBOUNDED: ReadBudget = { check() {}, exceeded: false };
