// The board's masonry: how many columns a width allows, how many the items want, how work and
// system columns share them, and the greedy packing that keeps an item in the column it had.
export const COLUMN_STEP_PX = 332;
export const CARD_WIDTH_PX = 360;
export const GAP_PX = 12;
const SLIM_BELOW_PX = 652;
// A column is "full" at this many units of card height when deciding how many are wanted.
const COLUMN_WEIGHT_CAP = 12;

export interface LayoutItem {
  key: string;
  weight: number;
}

export function allowedColumns(width: number): number {
  if (width < COLUMN_STEP_PX) return 1;
  if (width < SLIM_BELOW_PX) return 2;
  return Math.floor((width + GAP_PX) / COLUMN_STEP_PX);
}

export const boardMaxWidth = (count: number) => count * CARD_WIDTH_PX + (count - 1) * GAP_PX;

// The first of the lightest columns.
function lightest(totals: readonly number[]): number {
  let best = 0;
  for (let c = 1; c < totals.length; c++) if (totals[c]! < totals[best]!) best = c;
  return best;
}

// Places items in order into the lightest column; remembered columns (below `columns`) first.
export function packGreedy(items: readonly LayoutItem[], columns: number, remembered?: ReadonlyMap<string, number>): string[][] {
  const totals = new Array<number>(columns).fill(0);
  const place = new Map<string, number>();
  for (const item of items) {
    const col = remembered?.get(item.key);
    if (col !== undefined && col >= 0 && col < columns) {
      place.set(item.key, col);
      totals[col] = totals[col]! + item.weight;
    }
  }
  for (const item of items) {
    if (place.has(item.key)) continue;
    const best = lightest(totals);
    place.set(item.key, best);
    totals[best] = totals[best]! + item.weight;
  }
  const out: string[][] = Array.from({ length: columns }, () => []);
  for (const item of items) out[place.get(item.key)!]!.push(item.key);
  return out;
}

// The column totals of the greedy packing of `weights` in order into `columns` columns (what
// packGreedy places, without the keys: the column count is tried many times on every change).
function packedTotals(weights: readonly number[], columns: number): number[] {
  const totals = new Array<number>(columns).fill(0);
  for (const w of weights) {
    const best = lightest(totals);
    totals[best] = totals[best]! + w;
  }
  return totals;
}

// The column count whose greedy packing scores best (tallest column plus the spread).
export function wantedColumns(items: readonly LayoutItem[]): number {
  if (!items.length) return 0;
  const weights = items.map((i) => i.weight);
  const total = weights.reduce((s, w) => s + w, 0);
  const most = Math.max(1, Math.min(Math.ceil(total / COLUMN_WEIGHT_CAP), items.length));
  let best = 1;
  let bestScore = Infinity;
  for (let k = 1; k <= most; k++) {
    const totals = packedTotals(weights, k);
    const max = Math.max(...totals);
    const score = max + (max - Math.min(...totals));
    if (score < bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return best;
}

export function splitColumns(count: number, workWanted: number, systemWanted: number, hasWork: boolean, hasSystem: boolean) {
  if (count < 3 || workWanted === 0 || systemWanted === 0 || !hasWork || !hasSystem) {
    return hasWork || !hasSystem ? { work: count, system: 0, shared: hasSystem && hasWork } : { work: 0, system: count, shared: false };
  }
  const system = Math.min(systemWanted, Math.max(1, count - workWanted));
  return { work: count - system, system, shared: false };
}

// What the layout remembers between renders: where each item went, under which shape.
export interface LayoutMemory {
  shape: string;
  order: string[];
  columns: Map<string, number>;
}

export interface BoardLayout {
  count: number;
  slim: boolean;
  maxWidth: number;
  // Work columns, then system columns, each a list of item keys; `band` holds the system items
  // below a slim board.
  columns: string[][];
  systemColumns: number;
  band: string[];
  memory: LayoutMemory;
}

// Whether the items common to both orders keep their relative order.
function sameRelativeOrder(before: readonly string[], after: readonly string[]): boolean {
  const inAfter = new Set(after);
  const inBefore = new Set(before);
  const a = before.filter((k) => inAfter.has(k));
  const b = after.filter((k) => inBefore.has(k));
  return a.length === b.length && a.every((k, i) => k === b[i]);
}

export function planBoard(opts: {
  width: number;
  work: readonly LayoutItem[];
  system: readonly LayoutItem[];
  // "{search words}/{filtered}/{show archived}": with the column counts, the layout's shape.
  shapeTail: string;
  memory?: LayoutMemory | null;
}): BoardLayout {
  const { width, work, system } = opts;
  const itemCount = work.length + system.length;
  const workWanted = wantedColumns(work);
  const systemWanted = wantedColumns(system);
  const count = Math.max(1, Math.min(allowedColumns(width), itemCount, workWanted + systemWanted));
  const slim = count > 1 && width < SLIM_BELOW_PX;
  let workCols: number;
  let systemCols: number;
  let together = false;
  let band: LayoutItem[] = [];
  if (slim) {
    workCols = Math.max(1, Math.min(count, work.length));
    systemCols = 0;
    band = [...system];
  } else {
    const split = splitColumns(count, workWanted, systemWanted, work.length > 0, system.length > 0);
    workCols = split.work;
    systemCols = split.system;
    together = split.shared;
  }
  const order = [...work, ...system].map((i) => i.key);
  const shape = `${workCols}/${systemCols}/${opts.shapeTail}`;
  const memory = opts.memory;
  const reuse = memory && memory.shape === shape && sameRelativeOrder(memory.order, order) ? memory.columns : undefined;
  let columns: string[][];
  if (together) {
    columns = packGreedy([...work, ...system], workCols, reuse);
  } else {
    const shifted = reuse && new Map([...reuse].map(([k, c]) => [k, c - workCols]));
    columns = [...packGreedy(work, workCols, reuse), ...(systemCols ? packGreedy(system, systemCols, shifted) : [])];
  }
  const placed = new Map<string, number>();
  columns.forEach((col, i) => col.forEach((key) => placed.set(key, i)));
  return {
    count,
    slim,
    maxWidth: boardMaxWidth(count),
    columns,
    systemColumns: systemCols,
    band: band.map((i) => i.key),
    memory: { shape, order, columns: placed },
  };
}
