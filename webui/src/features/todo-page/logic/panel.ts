// Which side view a page shows: the stored choice when it is available, else a fallback; and
// the view that opening the panel without a choice picks.
import type { PanelView } from '../stores/collectedPanelStore';

export interface Availability {
  changes: boolean;
  agents: boolean;
  preview: boolean;
  terminal: boolean;
  browser: boolean;
}

const FALLBACK: PanelView[] = ['preview', 'changes', 'agents'];

export function shownView(stored: PanelView | null, a: Availability): PanelView | null {
  if (!stored) return null;
  if (a[stored]) return stored;
  return FALLBACK.find((v) => a[v]) ?? null;
}

// "browser" when nothing else has content: the caller opens the browser at "about:blank".
export function defaultView(a: Availability): PanelView {
  return FALLBACK.find((v) => a[v]) ?? 'browser';
}

export type NarrowState = 'closed' | 'half' | 'full';

export interface NarrowAction {
  label: 'Open side panel' | 'Expand side panel' | 'Close side panel' | 'Shrink side panel';
  to: NarrowState;
}

export function narrowActions(state: NarrowState): NarrowAction[] {
  if (state === 'closed') return [{ label: 'Open side panel', to: 'half' }];
  if (state === 'half')
    return [
      { label: 'Expand side panel', to: 'full' },
      { label: 'Close side panel', to: 'closed' },
    ];
  return [{ label: 'Shrink side panel', to: 'half' }];
}

// Sub-todos still in motion, counted on the "Sub-todos" tab.
export const ACTIVE_CHILD = new Set(['TODO', 'PAUSED', 'RUNNING', 'STOPPING', 'COMPACTING', 'WAITING_FOR_USER', 'REVIEW_REQUESTED']);

export const ACKNOWLEDGED: Record<string, string> = { READY: 'READY_CHECKED', ERROR: 'ERROR_CHECKED', CANCELLED: 'CANCELLED_CHECKED' };

// Above this many cells of the longest-common-subsequence table (after the unchanged head and
// tail are set aside), the lines are matched as a multiset instead: opening a todo with many
// large changed files must not hold the page.
const LCS_CELLS_MAX = 250_000;

// Added and removed lines between two texts, by a longest-common-subsequence over lines; large
// changes fall back to counting lines that appear on one side only.
export function lineCounts(before: string, after: string): { added: number; removed: number } {
  const a = before === '' ? [] : before.split('\n');
  const b = after === '' ? [] : after.split('\n');
  // An edit usually touches a part of a file: the lines before and after it are common.
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head++;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  const x = a.slice(head, a.length - tail);
  const y = b.slice(head, b.length - tail);
  let common: number;
  if (x.length * y.length > LCS_CELLS_MAX) {
    const inX = new Map<string, number>();
    for (const l of x) inX.set(l, (inX.get(l) ?? 0) + 1);
    common = 0;
    for (const l of y) {
      const n = inX.get(l) ?? 0;
      if (n > 0) {
        common++;
        inX.set(l, n - 1);
      }
    }
  } else {
    let prevRow = new Array<number>(y.length + 1).fill(0);
    for (let i = 1; i <= x.length; i++) {
      const cur = new Array<number>(y.length + 1).fill(0);
      for (let j = 1; j <= y.length; j++) cur[j] = x[i - 1] === y[j - 1] ? prevRow[j - 1]! + 1 : Math.max(prevRow[j]!, cur[j - 1]!);
      prevRow = cur;
    }
    common = prevRow[y.length]!;
  }
  return { added: y.length - common, removed: x.length - common };
}
