// The geometry of the floating windows: which cell each takes, where the free and detached ones
// sit, their stacking order, the grid choice and what closed windows leave behind to be restored.
// Every change runs the layout pass, so the stored geometry is always the drawn one.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { tabStorage } from './tabStorage';
import { readStorage, removeStorage, writeStorage } from '../../../lib/storage';
import {
  DETACHED_MIN,
  Z_BASE,
  Z_LIMIT,
  clampGridDim,
  clampPosition,
  effectiveGrid,
  gridCells,
  layoutPass,
  nearestSlot,
  parseGrid,
  rowsThatFit,
  usableArea,
  windowWidth,
  type Environment,
  type GridChoice,
  type GridSize,
  type LayoutWindow,
  type Position,
  type Size,
} from '../logic/grid';

export const WINDOW_STORAGE_KEY = 'window-manager-storage';
export const WINDOW_STORAGE_VERSION = 4;
export const GRID_MODE_KEY = 'preview-grid-mode';
export const AUTO_COLUMNS_KEY = 'preview-auto-columns';
export const NEW_TODO_PREFIX = '__new_todo__:';
const SAVED_LIMIT = 200;
const DETACH_SHIFT = 24;

export interface SavedGeometry {
  slot: number;
  position: Position | null;
  z: number;
  size?: Size;
}

export interface WindowLayoutState extends Environment {
  windows: LayoutWindow[];
  nextZ: number;
  grid: GridChoice;
  gridFlashKey: number;
  saved: Record<string, SavedGeometry>;
  swapTargetId: string | null;
  // A tiled window being dragged over a grid: where it is drawn until the drop snaps it.
  drag: { id: string; position: Position } | null;
  // Sizes given to windows about to open (special and detached ones): they arrive detached, so a
  // full pinned grid never sees them as one tiled window too many.
  seeds: Record<string, Size>;
}

export interface WindowLayoutOps {
  sync(ids: string[]): void;
  open(id: string): void;
  close(id: string): void;
  replaceId(oldId: string, newId: string): void;
  closeAll(): void;
  move(id: string, left: number, bottom: number): void;
  bringToFront(id: string): void;
  setGrid(grid: GridChoice, remember?: boolean): void;
  seedSize(id: string, size: Size): void;
  setDetached(id: string, on: boolean): void;
  resize(id: string, w: number, h: number): void;
  snapToGrid(id: string): void;
  hoverMark(id: string): void;
  clearSwapTarget(): void;
  setComposerReserve(px: number): void;
  setHeaderReserve(px: number): void;
  retile(): void;
  reflow(): void;
  // What the page around the windows is like: viewport, sidebar, layout mode, safe area.
  setEnvironment(patch: Partial<Pick<Environment, 'viewport' | 'sidebarWidth' | 'floatingLayout' | 'safeTop'>>): void;
  // The automatic column count (the user setting), stored and applied to an automatic grid.
  setAutoColumns(n: number): void;
}

export type WindowLayoutStore = WindowLayoutState & WindowLayoutOps;

export const isNewTodoId = (id: string) => id.startsWith(NEW_TODO_PREFIX);

// An older build kept the whole store in local storage; its grid choice moves to its own key.
function migrateLocalCopy(): void {
  const old = readStorage('local', WINDOW_STORAGE_KEY);
  if (old === null) return;
  try {
    const grid = parseGrid((JSON.parse(old) as { state?: { grid?: unknown } }).state?.grid);
    if (grid !== undefined && readStorage('local', GRID_MODE_KEY) === null) writeStorage('local', GRID_MODE_KEY, JSON.stringify(grid));
  } catch {
    /* an unreadable copy is dropped */
  }
  removeStorage('local', WINDOW_STORAGE_KEY);
}

export function rememberedGrid(): GridChoice {
  migrateLocalCopy();
  const raw = readStorage('local', GRID_MODE_KEY);
  if (raw === null) return 'auto';
  try {
    return parseGrid(JSON.parse(raw)) ?? 'auto';
  } catch {
    return 'auto';
  }
}

export function storedAutoColumns(setting?: unknown): number {
  if (typeof setting === 'number' && Number.isFinite(setting)) return clampGridDim(setting);
  const raw = Number(readStorage('local', AUTO_COLUMNS_KEY));
  return raw ? clampGridDim(raw) : 3;
}

function initialViewport() {
  return typeof window === 'undefined' ? { width: 1280, height: 800 } : { width: window.innerWidth, height: window.innerHeight };
}

export function initialLayoutState(): WindowLayoutState {
  return {
    windows: [],
    nextZ: Z_BASE,
    grid: rememberedGrid(),
    gridFlashKey: 0,
    saved: {},
    swapTargetId: null,
    drag: null,
    seeds: {},
    composerReserve: 0,
    headerReserve: 0,
    viewport: initialViewport(),
    sidebarWidth: 0,
    floatingLayout: false,
    safeTop: 0,
    autoColumns: storedAutoColumns(),
  };
}

// The grid the layout currently uses (null: free placement).
export function currentGrid(s: WindowLayoutState): GridSize | null {
  return effectiveGrid(s.grid, s, s.windows.filter((w) => !w.size));
}

// The layout pass with its one side rule: a pinned grid that holds fewer cells than there are
// tiled windows gives way to the automatic grid, without remembering that choice.
function laidOut(s: WindowLayoutState, windows: LayoutWindow[] = s.windows): Partial<WindowLayoutState> {
  let grid = s.grid;
  const tiled = windows.filter((w) => !w.size);
  if (grid && grid !== 'auto' && tiled.length > grid.cols * grid.rows) grid = 'auto';
  const next = layoutPass(windows, effectiveGrid(grid, s, tiled), s);
  return grid === s.grid ? { windows: next } : { windows: next, grid, gridFlashKey: s.gridFlashKey + 1 };
}

function withoutSeeds(seeds: Record<string, Size>, ids: string[]): Record<string, Size> {
  if (!ids.some((id) => id in seeds)) return seeds;
  const next = { ...seeds };
  for (const id of ids) delete next[id];
  return next;
}

function raise(windows: LayoutWindow[], nextZ: number, id: string): { windows: LayoutWindow[]; nextZ: number } {
  let z = nextZ;
  let out = windows.map((w) => (w.id === id ? { ...w, zIndex: z } : w));
  z += 1;
  if (z >= Z_LIMIT) {
    const order = [...out].sort((a, b) => a.zIndex - b.zIndex).map((w) => w.id);
    out = out.map((w) => ({ ...w, zIndex: Z_BASE + order.indexOf(w.id) }));
    z = Z_BASE + out.length;
  }
  return { windows: out, nextZ: z };
}

function remember(saved: Record<string, SavedGeometry>, w: LayoutWindow): Record<string, SavedGeometry> {
  if (isNewTodoId(w.id)) return saved;
  const next = { ...saved };
  delete next[w.id];
  next[w.id] = { slot: w.slot, position: w.position, z: w.zIndex, ...(w.size ? { size: w.size } : {}) };
  const keys = Object.keys(next);
  for (const k of keys.slice(0, Math.max(0, keys.length - SAVED_LIMIT))) delete next[k];
  return next;
}

function restored(s: WindowLayoutState, id: string): LayoutWindow {
  const g = s.saved[id];
  const seed = s.seeds[id];
  if (seed && !g?.size) return { id, slot: -1, position: null, height: seed.h, zIndex: g?.z ?? s.nextZ, size: { ...seed } };
  if (!g) return { id, slot: -1, position: null, height: 0, zIndex: s.nextZ };
  let slot = g.slot;
  if (s.grid === 'auto' && slot >= 0) {
    const cols = clampGridDim(s.autoColumns);
    if (Math.floor(slot / cols) >= rowsThatFit(usableArea(s))) slot = -1;
  }
  return { id, slot, position: g.position, height: g.size?.h ?? 0, zIndex: g.z, ...(g.size ? { size: g.size } : {}) };
}

// Where a tiled window on a grid lands if dropped now: the nearest cell to where it is drawn,
// and the tiled window that holds that cell, which trades places with it.
function dropTarget(s: WindowLayoutState, id: string): { window: LayoutWindow; slot: number; other: LayoutWindow | undefined } | null {
  const grid = currentGrid(s);
  const w = s.windows.find((x) => x.id === id);
  const at = s.drag?.id === id ? s.drag.position : w?.position;
  if (!grid || !w || w.size || !at) return null;
  const slot = nearestSlot(gridCells(usableArea(s), grid, s.composerReserve), at);
  return { window: w, slot, other: s.windows.find((x) => x.id !== id && !x.size && x.slot === slot) };
}

export const useWindowLayoutStore = create<WindowLayoutStore>()(
  persist(
    (set, get) => {
      const update = (fn: (s: WindowLayoutState) => Partial<WindowLayoutState> | null) => {
        const s = get();
        const patch = fn(s);
        if (!patch) return;
        const merged = { ...s, ...patch };
        set({ ...patch, ...laidOut(merged) });
      };
      const find = (id: string) => get().windows.find((w) => w.id === id);

      return {
        ...initialLayoutState(),

        sync(ids) {
          update((s) => {
            const want = new Set(ids);
            let saved = s.saved;
            const kept = s.windows.filter((w) => {
              if (want.has(w.id)) return true;
              saved = remember(saved, w);
              return false;
            });
            let { nextZ } = s;
            let windows = kept;
            for (const id of ids) {
              if (windows.some((w) => w.id === id)) continue;
              const w = restored({ ...s, saved, nextZ }, id);
              windows = [...windows, w];
              if (!s.saved[id]) ({ windows, nextZ } = raise(windows, nextZ, id));
            }
            return { windows, saved, nextZ, seeds: withoutSeeds(s.seeds, ids) };
          });
        },

        open(id) {
          if (find(id)) {
            get().bringToFront(id);
            return;
          }
          update((s) => {
            const w = restored(s, id);
            const windows = [...s.windows, w];
            const seeds = withoutSeeds(s.seeds, [id]);
            return s.saved[id] ? { windows, seeds } : { ...raise(windows, s.nextZ, id), seeds };
          });
        },

        close(id) {
          update((s) => {
            const w = s.windows.find((x) => x.id === id);
            if (!w) return null;
            return { windows: s.windows.filter((x) => x.id !== id), saved: remember(s.saved, w), swapTargetId: s.swapTargetId === id ? null : s.swapTargetId };
          });
        },

        replaceId(oldId, newId) {
          update((s) => (s.windows.some((w) => w.id === oldId) ? { windows: s.windows.map((w) => (w.id === oldId ? { ...w, id: newId } : w)) } : null));
        },

        closeAll() {
          update((s) => ({ windows: [], saved: s.windows.reduce(remember, s.saved), swapTargetId: null }));
        },

        move(id, left, bottom) {
          update((s) => {
            const w = s.windows.find((x) => x.id === id);
            if (!w) return null;
            const area = usableArea(s);
            const size = { w: windowWidth(w, s, currentGrid(s)), h: w.size?.h ?? w.height };
            const position = clampPosition({ left, bottom }, size, area);
            // A tiled window on a grid only moves while dragged; the drop snaps it to a cell.
            if (!w.size && currentGrid(s)) return { drag: { id, position } };
            return { windows: s.windows.map((x) => (x.id === id ? { ...x, position } : x)) };
          });
        },

        bringToFront(id) {
          const s = get();
          if (!s.windows.some((w) => w.id === id)) return;
          set(raise(s.windows, s.nextZ, id));
        },

        setGrid(grid, rememberChoice = true) {
          if (rememberChoice) writeStorage('local', GRID_MODE_KEY, JSON.stringify(grid));
          update((s) => ({ grid, gridFlashKey: s.gridFlashKey + 1, windows: s.windows.map((w) => (w.size ? w : { ...w, position: grid === null ? null : w.position })) }));
        },

        seedSize(id, size) {
          update((s) =>
            s.windows.some((w) => w.id === id)
              ? { windows: s.windows.map((w) => (w.id === id ? { ...w, size: { ...size }, height: size.h } : w)) }
              : { seeds: { ...s.seeds, [id]: { ...size } } },
          );
        },

        setDetached(id, on) {
          update((s) => {
            const w = s.windows.find((x) => x.id === id);
            if (!w || Boolean(w.size) === on) return null;
            if (!on) return { windows: s.windows.map((x) => (x.id === id ? { id: x.id, slot: -1, position: null, height: x.height, zIndex: x.zIndex } : x)) };
            const width = windowWidth(w, s, currentGrid(s));
            const p = w.position ?? { left: 0, bottom: 0 };
            const detached = { ...w, size: { w: width, h: w.height }, position: { left: p.left + DETACH_SHIFT, bottom: p.bottom - DETACH_SHIFT } };
            return raise(
              s.windows.map((x) => (x.id === id ? detached : x)),
              s.nextZ,
              id,
            );
          });
        },

        resize(id, w, h) {
          update((s) => {
            const win = s.windows.find((x) => x.id === id);
            if (!win?.size) return null;
            const size = { w: Math.max(DETACHED_MIN.w, w), h: Math.max(DETACHED_MIN.h, h) };
            const p = win.position ?? { left: 0, bottom: 0 };
            // The top edge stays where it is: a taller window reaches further down.
            const top = p.bottom + win.size.h;
            return { windows: s.windows.map((x) => (x.id === id ? { ...x, size, height: size.h, position: { left: p.left, bottom: top - size.h } } : x)) };
          });
        },

        snapToGrid(id) {
          update((s) => {
            const drop = dropTarget(s, id);
            if (!drop) return { swapTargetId: null, drag: null };
            const { window: w, slot, other } = drop;
            const windows = s.windows.map((x) => {
              if (x.id === id) return { ...x, slot };
              if (other && x.id === other.id) return { ...x, slot: w.slot };
              return x;
            });
            return { windows, swapTargetId: null, drag: null };
          });
        },

        hoverMark(id) {
          const s = get();
          const target = dropTarget(s, id)?.other?.id ?? null;
          if (target !== s.swapTargetId) set({ swapTargetId: target });
        },

        clearSwapTarget() {
          if (get().swapTargetId !== null) set({ swapTargetId: null });
        },

        setComposerReserve(px) {
          update((s) => (s.composerReserve === px ? null : { composerReserve: Math.max(0, px) }));
        },

        setHeaderReserve(px) {
          update((s) => (s.headerReserve === px ? null : { headerReserve: Math.max(0, px) }));
        },

        retile() {
          update((s) => ({ windows: s.windows.map((w) => (w.size ? w : { ...w, slot: -1, position: null })) }));
        },

        reflow() {
          update(() => ({}));
        },

        setEnvironment(patch) {
          update((s) => {
            const changed = (Object.keys(patch) as (keyof typeof patch)[]).some((k) => JSON.stringify(s[k]) !== JSON.stringify(patch[k]));
            return changed ? patch : null;
          });
        },

        setAutoColumns(n) {
          const cols = clampGridDim(n);
          writeStorage('local', AUTO_COLUMNS_KEY, String(cols));
          update((s) => (s.autoColumns === cols ? null : { autoColumns: cols, windows: s.grid === 'auto' ? s.windows.map((w) => (w.size ? w : { ...w, slot: -1 })) : s.windows }));
        },
      };
    },
    {
      name: WINDOW_STORAGE_KEY,
      version: WINDOW_STORAGE_VERSION,
      storage: createJSONStorage(() => tabStorage),
      // The open windows' geometry goes with what was saved when windows closed: a reload reopens
      // them where the user left them (a detached window at its place and size), not tiled anew.
      partialize: (s) => ({ grid: s.grid, saved: s.windows.filter((w) => w.position).reduce(remember, s.saved) }),
      migrate: (persisted) => {
        const p = (persisted ?? {}) as { grid?: unknown; saved?: unknown };
        return { grid: parseGrid(p.grid) ?? 'auto', saved: p.saved && typeof p.saved === 'object' ? (p.saved as Record<string, SavedGeometry>) : {} };
      },
    },
  ),
);

// A window's rectangle as drawn: width from its size or the grid, the rest from the layout.
export function windowRect(s: WindowLayoutState, id: string): { left: number; bottom: number; width: number; height: number; zIndex: number } | null {
  const w = s.windows.find((x) => x.id === id);
  if (!w?.position) return null;
  const p = s.drag?.id === id ? s.drag.position : w.position;
  return { left: p.left, bottom: p.bottom, width: windowWidth(w, s, currentGrid(s)), height: w.height, zIndex: w.zIndex };
}
