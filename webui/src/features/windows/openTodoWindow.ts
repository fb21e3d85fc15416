// Opening a todo (or a special reference) as a floating window, and the free-slot rule both the
// user's and the agents' openings obey. The geometry follows the window list: every change of
// the list syncs the windows that should exist.
import { useToastStore, NOTICE_TOAST_MS } from '../../components/ui/toast';
import { parseSurfaceRef, specialSize } from '../../lib/surfaceRef';
import { useWorkspaceStore } from '../../entities/workspace';
import { useChatWindowStore, currentGrid, isNewTodoId, useWindowLayoutStore } from '../../entities/windows';

export const GRID_FULL_TOAST_ID = 'preview-grid-full';
export const DETACHED_REQUEST_SIZE = { w: 720, h: 560 } as const;

// The windows whose geometry should exist: every open window that is not docked.
export function shownWindowIds(): string[] {
  const s = useChatWindowStore.getState();
  return [...s.chats.filter((c) => !c.docked).map((c) => c.ref), ...s.newTodos.map((n) => n.id)];
}

let bound = false;
// Keeps the geometry in step with the window list; once per page.
export function bindWindowStores(): void {
  if (bound) return;
  bound = true;
  let last = '';
  const sync = () => {
    const ids = shownWindowIds();
    const key = ids.join('\n');
    if (key === last) return;
    last = key;
    useWindowLayoutStore.getState().sync(ids);
  };
  useChatWindowStore.subscribe(sync);
  sync();
}

const isDetached = (id: string) => Boolean(useWindowLayoutStore.getState().windows.find((w) => w.id === id)?.size || useWindowLayoutStore.getState().saved[id]?.size);

// A slot is free without a pinned grid, or while the floating, non-detached chat windows plus the
// new-todo windows are fewer than the pinned grid's cells.
export function hasFreeSlot(): boolean {
  const grid = useWindowLayoutStore.getState().grid;
  if (grid === null || grid === 'auto') return true;
  const chats = useChatWindowStore.getState();
  const layout = useWindowLayoutStore.getState();
  const detached = (id: string) => Boolean(layout.windows.find((w) => w.id === id)?.size);
  const used = chats.chats.filter((c) => !c.docked && !detached(c.ref)).length + chats.newTodos.length;
  return used < grid.cols * grid.rows;
}

export function isFloating(ref: string): boolean {
  const c = useChatWindowStore.getState().chats.find((x) => x.ref === ref);
  return Boolean(c && !c.docked);
}

export interface OpenWindowOptions {
  viewId?: string | null;
  title?: string;
  detached?: boolean;
  // The agents' openings report a full grid as their failure; the user gets the toast.
  quiet?: boolean;
}

export type OpenWindowResult = { ok: true; created: boolean } | { ok: false; error: 'not-a-ref' | 'grid-full' };

export function openTodoWindow(ref: string, options: OpenWindowOptions = {}): OpenWindowResult {
  const parsed = parseSurfaceRef(ref);
  if (!parsed) return { ok: false, error: 'not-a-ref' };
  const id = parsed.ref;
  const layout = useWindowLayoutStore.getState();
  const floating = isFloating(id);
  const rememberedDetached = Boolean(layout.saved[id]?.size);
  if (!floating && !rememberedDetached && !options.detached && !specialSize(id) && !hasFreeSlot()) {
    if (!options.quiet) offerAutoLayout(() => openTodoWindow(ref, options));
    return { ok: false, error: 'grid-full' };
  }
  const created = !useChatWindowStore.getState().chats.some((c) => c.ref === id);
  const ws = useWorkspaceStore.getState();
  if (ws.activeTodoId === id && ws.activePage === null) ws.closeTodo();
  bindWindowStores();
  // The size goes first: the window enters the layout detached, never as a tiled window that a
  // full pinned grid would have to give way to.
  const seeded = specialSize(id) ?? (options.detached ? { ...DETACHED_REQUEST_SIZE } : null);
  if (seeded && !useWindowLayoutStore.getState().windows.find((w) => w.id === id)?.size) useWindowLayoutStore.getState().seedSize(id, seeded);
  useChatWindowStore.getState().open(id, options.viewId ?? ws.activeViewId ?? null, options.title ?? '');
  useWindowLayoutStore.getState().bringToFront(id);
  return { ok: true, created };
}

function offerAutoLayout(retry: () => void): void {
  useToastStore.getState().add({
    kind: 'warning',
    key: GRID_FULL_TOAST_ID,
    title: 'No free window slot',
    text: 'Your pinned grid is full. Auto layout grows to fit new windows — or close a preview first.',
    duration: NOTICE_TOAST_MS * 2,
    action: {
      label: 'Switch to Auto layout',
      onAction: () => {
        useWindowLayoutStore.getState().setGrid('auto');
        retry();
      },
    },
  });
}

// Reopens what was closed last while slots are free, with its notice.
export function reopenClosedWindows(): number {
  const n = useChatWindowStore.getState().reopenClosed(hasFreeSlot);
  if (n > 0) useToastStore.getState().add({ kind: 'success', title: n === 1 ? 'Reopened preview' : `Reopened ${n} previews`, duration: NOTICE_TOAST_MS });
  return n;
}

// Surplus empty new-todo windows give way when a pinned grid shrinks below the open windows.
export function applyGrid(grid: Parameters<ReturnType<typeof useWindowLayoutStore.getState>['setGrid']>[0], remember = true): void {
  const cells = grid && grid !== 'auto' ? grid.cols * grid.rows : null;
  useChatWindowStore.getState().reconcileGridWindows(cells, isDetached);
  useWindowLayoutStore.getState().setGrid(grid, remember);
}

export { currentGrid, isNewTodoId };
