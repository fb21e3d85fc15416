// The two stores together, as the user and the agents drive them: opening into a pinned grid,
// the full-grid notice, stacking, detaching, swapping, closing and reopening.
import { beforeEach, describe, expect, it } from 'vitest';
import { useToastStore } from '../../components/ui/toast';
import { useChatWindowStore, migrateChats, initialLayoutState, useWindowLayoutStore, WINDOW_STORAGE_KEY, gridCells, usableArea } from '../../entities/windows';
import { GRID_FULL_TOAST_ID, bindWindowStores, hasFreeSlot, openTodoWindow, reopenClosedWindows } from './openTodoWindow';

const todo = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const layout = () => useWindowLayoutStore.getState();
const chats = () => useChatWindowStore.getState();
const win = (id: string) => layout().windows.find((w) => w.id === id);

beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
  useToastStore.setState({ notices: [] });
  useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, highlightedTodoId: null, previousTodoId: null, closed: [] });
  useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1600, height: 900 }, sidebarWidth: 320 });
  bindWindowStores();
});

describe('a pinned grid', () => {
  it('a full 3 x 2 grid refuses a seventh window with the notice; "Switch to Auto layout" opens it', () => {
    layout().setGrid({ cols: 3, rows: 2 });
    for (let i = 1; i <= 6; i++) expect(openTodoWindow(todo(i)).ok).toBe(true);
    expect(openTodoWindow(todo(7))).toEqual({ ok: false, error: 'grid-full' });
    expect(chats().chats).toHaveLength(6);
    const notice = useToastStore.getState().notices.find((n) => n.key === GRID_FULL_TOAST_ID)!;
    expect(notice.title).toBe('No free window slot');
    expect(notice.text).toBe('Your pinned grid is full. Auto layout grows to fit new windows — or close a preview first.');
    notice.action!.onAction();
    expect(layout().grid).toBe('auto');
    expect(chats().chats.map((c) => c.ref)).toContain(todo(7));
    expect(win(todo(7))?.slot).toBeGreaterThanOrEqual(0);
  });

  it('a detached window and an already floating one do not need a free slot', () => {
    layout().setGrid({ cols: 1, rows: 1 });
    openTodoWindow(todo(1));
    expect(hasFreeSlot()).toBe(false);
    expect(openTodoWindow(todo(1)).ok).toBe(true);
    expect(openTodoWindow(todo(2), { detached: true })).toEqual({ ok: true, created: true });
    expect(win(todo(2))?.size).toEqual({ w: 720, h: 560 });
    expect(openTodoWindow('connect:dev-1/ssh').ok).toBe(true);
    expect(win('connect:dev-1/ssh')?.size).toEqual({ w: 448, h: 560 });
  });

  it.each([
    ['a connect window', 'connect:dev-1/ssh', {}, { w: 448, h: 560 }],
    ['a stream window', 'stream:dev-1/gh', {}, { w: 1280, h: 876 }],
    ['a detached todo', todo(9), { detached: true }, { w: 720, h: 560 }],
  ] as const)('%s opened into a full pinned grid floats beside it and the grid holds', (_name, ref, options, size) => {
    layout().setGrid({ cols: 2, rows: 1 });
    openTodoWindow(todo(1));
    openTodoWindow(todo(2));
    const cells = [todo(1), todo(2)].map((id) => ({ slot: win(id)!.slot, position: win(id)!.position }));
    const flashes = layout().gridFlashKey;
    expect(openTodoWindow(ref, options).ok).toBe(true);
    expect(layout().grid).toEqual({ cols: 2, rows: 1 });
    expect(layout().gridFlashKey).toBe(flashes);
    expect([todo(1), todo(2)].map((id) => ({ slot: win(id)!.slot, position: win(id)!.position }))).toEqual(cells);
    const w = win(ref)!;
    const area = usableArea(layout());
    const drawn = { w: Math.min(size.w, area.width), h: Math.min(size.h, area.height) };
    expect(w.size).toEqual(drawn);
    // Centred in the usable area, on top of the tiled windows.
    expect(w.position!.left).toBeCloseTo(area.left + (area.width - drawn.w) / 2, -1);
    expect(w.zIndex).toBeGreaterThan(Math.max(win(todo(1))!.zIndex, win(todo(2))!.zIndex));
    expect(useToastStore.getState().notices.some((n) => n.key === GRID_FULL_TOAST_ID)).toBe(false);
  });

  it('windows fill the cells in fill order and take each cell\'s place', () => {
    layout().setGrid({ cols: 3, rows: 2 });
    for (let i = 1; i <= 3; i++) openTodoWindow(todo(i));
    expect([1, 2, 3].map((i) => win(todo(i))!.slot)).toEqual([0, 3, 2]);
    const cells = gridCells(usableArea(layout()), { cols: 3, rows: 2 }, 0);
    expect(win(todo(2))!.position).toEqual({ left: cells[3]!.left, bottom: cells[3]!.bottom });
  });

  it('more tiled windows than a pinned grid holds switch the layout to auto without remembering it', () => {
    for (let i = 1; i <= 3; i++) openTodoWindow(todo(i));
    layout().setGrid({ cols: 2, rows: 1 });
    expect(layout().grid).toBe('auto');
    expect(localStorage.getItem('preview-grid-mode')).toBe('{"cols":2,"rows":1}');
  });
});

describe('stacking', () => {
  it('bringing windows to front 60 times never lets a z-index reach 140', () => {
    for (let i = 1; i <= 4; i++) openTodoWindow(todo(i));
    let highest = 0;
    for (let n = 0; n < 60; n++) {
      layout().bringToFront(todo((n % 4) + 1));
      highest = Math.max(highest, ...layout().windows.map((w) => w.zIndex));
      const front = layout().windows.reduce((a, b) => (a.zIndex > b.zIndex ? a : b));
      expect(front.id).toBe(todo((n % 4) + 1));
    }
    expect(highest).toBeLessThan(140);
  });
});

describe('detach, resize, swap, restore', () => {
  it('detaching keeps the size and moves 24 right and 24 down; a resize keeps the top edge', () => {
    layout().setGrid({ cols: 3, rows: 1 });
    openTodoWindow(todo(1));
    const before = { ...win(todo(1))!.position! };
    layout().setDetached(todo(1), true);
    const w = win(todo(1))!;
    expect(w.size).toEqual({ w: 424, h: 900 });
    // The area is 900 high: moving down is clamped to the bottom edge, moving right is not.
    expect(w.position!.left).toBe(before.left + 24);
    layout().resize(todo(1), 500, 300);
    const r = win(todo(1))!;
    expect(r.size).toEqual({ w: 500, h: 300 });
    expect(r.position!.bottom + 300).toBe(w.position!.bottom + 900);
    layout().resize(todo(1), 10, 10);
    expect(win(todo(1))!.size).toEqual({ w: 280, h: 160 });
  });

  it('closing and reopening a detached window restores its size and position', () => {
    openTodoWindow(todo(1), { detached: true });
    layout().move(todo(1), 700, 100);
    const kept = { ...win(todo(1))! };
    chats().close(todo(1));
    expect(win(todo(1))).toBeUndefined();
    expect(reopenClosedWindows()).toBe(1);
    expect(useToastStore.getState().notices.at(-1)?.title).toBe('Reopened preview');
    expect(win(todo(1))!.size).toEqual(kept.size);
    expect(win(todo(1))!.position).toEqual(kept.position);
  });

  it('dropping a window onto a taken cell swaps the two', () => {
    layout().setGrid({ cols: 3, rows: 1 });
    openTodoWindow(todo(1));
    openTodoWindow(todo(2));
    const target = win(todo(2))!;
    layout().move(todo(1), target.position!.left + 10, 0);
    layout().hoverMark(todo(1));
    expect(layout().swapTargetId).toBe(todo(2));
    layout().snapToGrid(todo(1));
    expect([win(todo(1))!.slot, win(todo(2))!.slot]).toEqual([2, 0]);
    expect(layout().swapTargetId).toBeNull();
  });

  it('a saved automatic slot whose row no longer fits is dropped on restore', () => {
    useWindowLayoutStore.setState({ saved: { [todo(9)]: { slot: 30, position: null, z: 85 } } });
    layout().open(todo(9));
    expect(win(todo(9))!.slot).toBe(0);
  });
});

describe('the window list', () => {
  it('docking keeps a window listed without geometry; opening it again floats it', () => {
    openTodoWindow(todo(1), { title: 'One' });
    chats().dock(todo(1));
    expect(win(todo(1))).toBeUndefined();
    expect(chats().chats[0]).toMatchObject({ ref: todo(1), docked: true });
    chats().open(todo(1), null, 'One');
    expect(win(todo(1))).toBeDefined();
    expect(chats().focusedWindowId).toBe(todo(1));
  });

  it('a new-todo window filled with a todo becomes its preview in place; new-todo geometry is never saved', () => {
    const id = chats().addNewTodo('v');
    expect(id.startsWith('__new_todo__:')).toBe(true);
    expect(chats().fillNewTodoWindow(todo(1), 'v', 'Made')).toBe(true);
    expect(chats().newTodos).toEqual([]);
    expect(chats().chats).toEqual([{ ref: todo(1), viewId: 'v', title: 'Made' }]);
    chats().addNewTodo('v');
    chats().closeAll();
    const saved = JSON.parse(sessionStorage.getItem(WINDOW_STORAGE_KEY)!).state.saved;
    expect(Object.keys(saved)).toEqual([todo(1)]);
  });

  it('a pinned grid smaller than the open windows closes surplus new-todo windows', () => {
    openTodoWindow(todo(1));
    chats().addNewTodo(null);
    chats().addNewTodo(null);
    chats().reconcileGridWindows(2, () => false);
    expect(chats().newTodos).toHaveLength(1);
  });

  it('a detached window comes back after a reload at its place and size, a tiled one in its slot', async () => {
    openTodoWindow(todo(1));
    openTodoWindow(todo(2));
    layout().setDetached(todo(1), true);
    layout().resize(todo(1), 500, 420);
    layout().move(todo(1), 333, 222);
    const before = { detached: win(todo(1)), tiled: win(todo(2)) };
    expect(before.detached?.size).toEqual({ w: 500, h: 420 });
    // A reload: the page's stores start afresh from what this tab stored.
    const stored = [WINDOW_STORAGE_KEY, 'preview-chat-storage'].map((k) => [k, sessionStorage.getItem(k)!] as const);
    useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1600, height: 900 }, sidebarWidth: 320 });
    useChatWindowStore.setState({ chats: [], newTodos: [] });
    for (const [k, v] of stored) sessionStorage.setItem(k, v);
    await useWindowLayoutStore.persist.rehydrate();
    await useChatWindowStore.persist.rehydrate();
    expect(chats().chats.map((c) => c.ref)).toEqual([todo(1), todo(2)]);
    layout().sync([todo(1), todo(2)]);
    expect(win(todo(1))).toMatchObject({ size: before.detached!.size, position: before.detached!.position });
    expect(win(todo(2))).toMatchObject({ slot: before.tiled!.slot, position: before.tiled!.position });
  });

  it('special windows are not kept for the next load; old entries with a todoId become references', () => {
    openTodoWindow(todo(1), { title: 'Kept' });
    openTodoWindow('stream:dev/github');
    const stored = JSON.parse(sessionStorage.getItem('preview-chat-storage')!);
    expect(stored.version).toBe(2);
    expect(stored.state.chats.map((c: { ref: string }) => c.ref)).toEqual([todo(1)]);
    expect(migrateChats({ chats: [{ todoId: todo(3), viewId: 'v', title: 'Old' }, { nothing: 1 }] }).chats).toEqual([{ ref: todo(3), viewId: 'v', title: 'Old' }]);
  });
});
