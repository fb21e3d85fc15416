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

// Added and removed lines between two texts, by a longest-common-subsequence over lines; large
// files fall back to counting lines that appear on one side only.
export function lineCounts(before: string, after: string): { added: number; removed: number } {
  const a = before === '' ? [] : before.split('\n');
  const b = after === '' ? [] : after.split('\n');
  if (a.length * b.length > 4_000_000) {
    const inA = new Map<string, number>();
    for (const l of a) inA.set(l, (inA.get(l) ?? 0) + 1);
    let common = 0;
    for (const l of b) {
      const n = inA.get(l) ?? 0;
      if (n > 0) {
        common++;
        inA.set(l, n - 1);
      }
    }
    return { added: b.length - common, removed: a.length - common };
  }
  let prev = new Array<number>(b.length + 1).fill(0);
  for (let i = 1; i <= a.length; i++) {
    const cur = new Array<number>(b.length + 1).fill(0);
    for (let j = 1; j <= b.length; j++) cur[j] = a[i - 1] === b[j - 1] ? prev[j - 1]! + 1 : Math.max(prev[j]!, cur[j - 1]!);
    prev = cur;
  }
  const common = prev[b.length]!;
  return { added: b.length - common, removed: a.length - common };
}
