// Where floating windows sit: the usable area, the cells of a grid, the fill order of free cells
// and the layout pass. Pure functions of the geometry, so every rule is testable without a page.
// Positions are {left, bottom} in pixels from the bottom-left corner of the viewport.

export const CELL_GAP = 4;
export const MIN_CELL_W = 160;
export const MIN_CELL_H = 120;
export const MIN_USABLE_W = 400;
export const DETACHED_MIN = { w: 280, h: 160 } as const;
export const LATTICE_GAP = 16;
export const Z_BASE = 80;
export const Z_LIMIT = 140;
export const NARROW_MAX_W = 768;
// The bottom-row band that the composer lift keeps wide enough for the composer.
const CENTRE_MIN_W = 360;
const LIFT_MIN_HEIGHT = 240;
const CASCADE_STEP = 36;

export interface GridSize {
  cols: number;
  rows: number;
}
export type GridChoice = null | 'auto' | GridSize;

export interface Position {
  left: number;
  bottom: number;
}
export interface Size {
  w: number;
  h: number;
}

export interface LayoutWindow {
  id: string;
  slot: number;
  // None until the layout has placed it.
  position: Position | null;
  height: number;
  zIndex: number;
  size?: Size;
}

export interface Environment {
  viewport: { width: number; height: number };
  // The sidebar's current width (0 when it is not shown).
  sidebarWidth: number;
  floatingLayout: boolean;
  headerReserve: number;
  composerReserve: number;
  safeTop: number;
  autoColumns: number;
}

export interface Area {
  left: number;
  width: number;
  height: number;
}

export interface Cell {
  left: number;
  bottom: number;
  width: number;
  height: number;
}

export const GRID_PRESETS: readonly GridSize[] = [
  { cols: 2, rows: 1 },
  { cols: 2, rows: 2 },
  { cols: 3, rows: 1 },
  { cols: 3, rows: 2 },
  { cols: 3, rows: 3 },
  { cols: 4, rows: 1 },
  { cols: 4, rows: 2 },
  { cols: 4, rows: 3 },
];

export const clampGridDim = (n: number) => Math.min(9, Math.max(1, Math.round(Number.isFinite(n) ? n : 1)));

export function isGridSize(g: unknown): g is GridSize {
  if (!g || typeof g !== 'object') return false;
  const { cols, rows } = g as Record<string, unknown>;
  return Number.isInteger(cols) && Number.isInteger(rows) && (cols as number) >= 1 && (cols as number) <= 9 && (rows as number) >= 1 && (rows as number) <= 9;
}

// A stored or agent-given grid choice, or undefined when it is none of the three forms.
export function parseGrid(g: unknown): GridChoice | undefined {
  if (g === null || g === 'auto') return g;
  if (g === 'free' || g === 'none') return null;
  if (typeof g === 'string') {
    const m = /^([1-9])\s*[x×]\s*([1-9])$/.exec(g.trim());
    return m ? { cols: Number(m[1]), rows: Number(m[2]) } : undefined;
  }
  return isGridSize(g) ? { cols: g.cols, rows: g.rows } : undefined;
}

export function usableArea(env: Environment): Area {
  const narrow = env.viewport.width <= NARROW_MAX_W;
  const left = env.floatingLayout || narrow ? 0 : env.sidebarWidth;
  return { left, width: Math.max(0, env.viewport.width - left), height: Math.max(0, env.viewport.height - env.headerReserve - env.safeTop) };
}

export function cellSize(area: Area, grid: GridSize): Size {
  const w = Math.floor(Math.max(MIN_CELL_W, (Math.max(MIN_USABLE_W, area.width) - CELL_GAP * (grid.cols - 1)) / grid.cols));
  const h = Math.floor(Math.max(MIN_CELL_H, (area.height - CELL_GAP * (grid.rows - 1)) / grid.rows));
  return { w, h };
}

// The columns whose bottom cell gives way to the composer: the middle one (two for an even
// count), widened on both sides until the band is wide enough or no columns remain.
export function centreColumns(cols: number, cellW: number): number[] {
  let first = cols % 2 === 1 ? (cols - 1) / 2 : cols / 2 - 1;
  let last = cols % 2 === 1 ? first : first + 1;
  const width = () => (last - first + 1) * cellW + (last - first) * CELL_GAP;
  while (width() < CENTRE_MIN_W && (first > 0 || last < cols - 1)) {
    if (first > 0) first--;
    if (last < cols - 1) last++;
  }
  const out: number[] = [];
  for (let c = first; c <= last; c++) out.push(c);
  return out;
}

export function composerLift(composerReserve: number, cellH: number): number {
  if (composerReserve <= 0) return 0;
  return Math.max(0, Math.min(composerReserve + CELL_GAP, cellH - LIFT_MIN_HEIGHT));
}

export function gridCells(area: Area, grid: GridSize, composerReserve: number): Cell[] {
  const { w, h } = cellSize(area, grid);
  const lift = composerLift(composerReserve, h);
  const centre = new Set(lift > 0 ? centreColumns(grid.cols, w) : []);
  const cells: Cell[] = [];
  for (let i = 0; i < grid.cols * grid.rows; i++) {
    const col = i % grid.cols;
    const row = Math.floor(i / grid.cols);
    const lifted = row === 0 && centre.has(col) ? lift : 0;
    cells.push({ left: area.left + col * (w + CELL_GAP), bottom: row * (h + CELL_GAP) + lifted, width: w, height: h - lifted });
  }
  return cells;
}

// Cell indices in the order free slots are handed out: the left column bottom-up, the right
// column bottom-up, then the inner columns row by row from the top, left to right.
export function fillOrder(grid: GridSize): number[] {
  const { cols, rows } = grid;
  const at = (col: number, row: number) => row * cols + col;
  const out: number[] = [];
  for (let r = 0; r < rows; r++) out.push(at(0, r));
  if (cols > 1) for (let r = 0; r < rows; r++) out.push(at(cols - 1, r));
  for (let r = rows - 1; r >= 0; r--) for (let c = 1; c < cols - 1; c++) out.push(at(c, r));
  return out;
}

// The cell of a slot; slots past the grid's cells reuse the cells in fill order.
export function cellOfSlot(cells: Cell[], order: number[], slot: number): Cell {
  if (slot < cells.length) return cells[slot]!;
  return cells[order[(slot - cells.length) % order.length]!]!;
}

// Slots in the order they are handed out, without end: the fill order, then past the cells.
function* freeSlotOrder(order: number[]): Generator<number> {
  yield* order;
  for (let s = order.length; ; s++) yield s;
}

export function autoGrid(env: Environment, tiled: { slot: number }[]): GridSize {
  const cols = clampGridDim(env.autoColumns);
  const highest = tiled.reduce((m, w) => Math.max(m, w.slot), -1);
  const n = Math.max(1, tiled.length, highest + 1);
  return { cols, rows: Math.ceil(n / cols) };
}

// Rows of cells of the smallest height that fit the usable area.
export function rowsThatFit(area: Area): number {
  return Math.floor((area.height + CELL_GAP) / (MIN_CELL_H + CELL_GAP));
}

export function freeWindowSize(env: Environment, area: Area): Size {
  return { w: Math.min(800, 0.95 * env.viewport.width), h: 0.8 * area.height };
}

// The grid the layout uses, null for free placement.
export function effectiveGrid(grid: GridChoice, env: Environment, tiled: { slot: number }[]): GridSize | null {
  if (grid === null) return null;
  return grid === 'auto' ? autoGrid(env, tiled) : grid;
}

export function clampPosition(p: Position, size: Size, area: Area): Position {
  const maxLeft = area.left + Math.max(0, area.width - size.w);
  const maxBottom = Math.max(0, area.height - size.h);
  return { left: Math.min(Math.max(p.left, area.left), maxLeft), bottom: Math.min(Math.max(p.bottom, 0), maxBottom) };
}

export function clampSize(s: Size, area: Area): Size {
  const maxW = Math.max(DETACHED_MIN.w, area.width);
  const maxH = Math.max(DETACHED_MIN.h, area.height);
  return { w: Math.min(Math.max(s.w, DETACHED_MIN.w), maxW), h: Math.min(Math.max(s.h, DETACHED_MIN.h), maxH) };
}

const overlaps = (a: Position & Size, b: Position & Size) =>
  a.left < b.left + b.w && b.left < a.left + a.w && a.bottom < b.bottom + b.h && b.bottom < a.bottom + a.h;

// A window's width as drawn.
export function windowWidth(win: LayoutWindow, env: Environment, grid: GridSize | null): number {
  if (win.size) return win.size.w;
  const area = usableArea(env);
  return grid ? cellSize(area, grid).w : freeWindowSize(env, area).w;
}

// One layout pass over the windows (in list order). Tiled windows (no own size) keep a valid,
// untaken slot or take the first free one in fill order; detached windows are clamped.
export function layoutPass(windows: LayoutWindow[], grid: GridSize | null, env: Environment): LayoutWindow[] {
  const area = usableArea(env);
  const out = windows.map((w) => ({ ...w, position: w.position ? { ...w.position } : null, ...(w.size ? { size: { ...w.size } } : {}) }));
  const tiled = out.filter((w) => !w.size);
  if (grid) {
    const cells = gridCells(area, grid, env.composerReserve);
    const order = fillOrder(grid);
    const taken = new Set<number>();
    const needSlot: LayoutWindow[] = [];
    for (const w of tiled) {
      if (w.slot >= 0 && w.slot < cells.length && !taken.has(w.slot)) taken.add(w.slot);
      else needSlot.push(w);
    }
    const free = freeSlotOrder(order);
    for (const w of needSlot) {
      let s = free.next().value as number;
      while (taken.has(s)) s = free.next().value as number;
      taken.add(s);
      w.slot = s;
    }
    for (const w of tiled) {
      const cell = cellOfSlot(cells, order, w.slot);
      w.position = { left: cell.left, bottom: cell.bottom };
      w.height = cell.height;
    }
  } else {
    const size = freeWindowSize(env, area);
    const placed: (Position & Size)[] = [];
    let last: Position | null = null;
    for (const w of tiled) {
      w.slot = -1;
      w.height = size.h;
      const p: Position = w.position ? clampPosition(w.position, size, area) : (latticeSpot(area, size, placed) ?? cascade(last, area, size));
      w.position = p;
      placed.push({ ...p, ...size });
      last = p;
    }
  }
  for (const w of out) {
    if (!w.size) continue;
    w.size = clampSize(w.size, area);
    w.height = w.size.h;
    w.position = w.position ? clampPosition(w.position, w.size, area) : centred(w.size, area);
  }
  return out;
}

function latticeSpot(area: Area, size: Size, placed: (Position & Size)[]): Position | null {
  const cols = Math.max(1, Math.floor((area.width + LATTICE_GAP) / (size.w + LATTICE_GAP)));
  const rows = Math.max(1, Math.floor((area.height + LATTICE_GAP) / (size.h + LATTICE_GAP)));
  for (let r = rows - 1; r >= 0; r--) {
    for (let c = 0; c < cols; c++) {
      const spot = { left: area.left + c * (size.w + LATTICE_GAP), bottom: r * (size.h + LATTICE_GAP), ...size };
      if (!placed.some((p) => overlaps(spot, p))) return { left: spot.left, bottom: spot.bottom };
    }
  }
  return null;
}

function cascade(last: Position | null, area: Area, size: Size): Position {
  const from = last ?? { left: area.left, bottom: 0 };
  return clampPosition({ left: from.left + CASCADE_STEP, bottom: from.bottom + CASCADE_STEP }, size, area);
}

function centred(size: Size, area: Area): Position {
  return { left: Math.round(area.left + (area.width - size.w) / 2), bottom: Math.round((area.height - size.h) / 2) };
}

// The cell nearest to a position (squared distance of left and bottom).
export function nearestSlot(cells: Cell[], p: Position): number {
  let best = 0;
  let bestD = Infinity;
  cells.forEach((c, i) => {
    const d = (c.left - p.left) ** 2 + (c.bottom - p.bottom) ** 2;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  });
  return best;
}
