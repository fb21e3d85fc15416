// Which windows are open: chat previews of todos (and special windows), new-todo windows, the
// focused and the glowing one, and what was closed last so it can be reopened.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { tabStorage } from './tabStorage';
import { newUuid } from '../../../lib/api/tabId';
import { isSpecialRef } from '../../../lib/surfaceRef';
import { NEW_TODO_PREFIX } from './windowLayoutStore';

export const CHAT_STORAGE_KEY = 'preview-chat-storage';
export const CHAT_STORAGE_VERSION = 2;
const UNDO_LIMIT = 20;

export interface ChatWindow {
  ref: string;
  viewId: string | null;
  title: string;
  docked?: boolean;
}

export interface NewTodoWindow {
  id: string;
  viewId: string | null;
}

export interface ChatWindowState {
  chats: ChatWindow[];
  focusedWindowId: string | null;
  highlightedTodoId: string | null;
  previousTodoId: string | null;
  newTodos: NewTodoWindow[];
  // Batches of closed windows, newest last, for reopening.
  closed: ChatWindow[][];
}

export interface OpenOptions {
  focus?: boolean;
}
export interface CloseOptions {
  record?: boolean;
}

export interface ChatWindowOps {
  toggle(ref: string, viewId: string | null, title: string): void;
  open(ref: string, viewId: string | null, title: string, options?: OpenOptions): void;
  close(ref: string, options?: CloseOptions): void;
  closeMany(refs: string[], options?: CloseOptions): void;
  closeAll(options?: CloseOptions): void;
  // Restores the last closed batch, in order, while slots are free; the number reopened.
  reopenClosed(hasFreeSlot: () => boolean): number;
  dock(ref: string): void;
  focus(id: string | null): void;
  highlight(todoId: string | null): void;
  addNewTodo(viewId: string | null): string;
  closeNewTodo(id: string): void;
  swapTodo(oldRef: string, newRef: string, title: string): void;
  convertPreviewToNewTodo(ref: string): string | null;
  convertNewTodoToPreview(newTodoId: string, todoId: string, title: string): void;
  fillNewTodoWindow(todoId: string, viewId: string | null, title: string): boolean;
  reconcileGridWindows(cells: number | null, isDetached: (id: string) => boolean): void;
}

export type ChatWindowStore = ChatWindowState & ChatWindowOps;

// Called when a non-special window opens: the workspace leaves any page but "new" so that the
// windows float over the composer. Set by the windows layer.
let pageSwitch: (() => void) | null = null;
export function setWindowPageSwitch(fn: (() => void) | null): void {
  pageSwitch = fn;
}

export const initialChatState: ChatWindowState = {
  chats: [],
  focusedWindowId: null,
  highlightedTodoId: null,
  previousTodoId: null,
  newTodos: [],
  closed: [],
};


function withClosed(s: ChatWindowState, batch: ChatWindow[], record: boolean): ChatWindow[][] {
  if (!record || batch.length === 0) return s.closed;
  return [...s.closed, batch].slice(-UNDO_LIMIT);
}

export const useChatWindowStore = create<ChatWindowStore>()(
  persist(
    (set, get) => ({
      ...initialChatState,

      toggle(ref, viewId, title) {
        const c = get().chats.find((x) => x.ref === ref);
        if (c && !c.docked) get().close(ref);
        else get().open(ref, viewId, title);
      },

      open(ref, viewId, title, options = {}) {
        const s = get();
        const existing = s.chats.find((x) => x.ref === ref);
        const chats = existing
          ? s.chats.map((x) => (x.ref === ref ? { ref, viewId: x.viewId ?? viewId, title: title || x.title } : x))
          : [...s.chats, { ref, viewId, title }];
        set({ chats, ...(options.focus === false ? {} : { focusedWindowId: ref }) });
        if (!isSpecialRef(ref)) pageSwitch?.();
      },

      close(ref, options = {}) {
        get().closeMany([ref], options);
      },

      closeMany(refs, options = {}) {
        const s = get();
        const gone = new Set(refs);
        const batch = s.chats.filter((c) => gone.has(c.ref));
        if (batch.length === 0) return;
        set({
          chats: s.chats.filter((c) => !gone.has(c.ref)),
          focusedWindowId: s.focusedWindowId && gone.has(s.focusedWindowId) ? null : s.focusedWindowId,
          highlightedTodoId: s.highlightedTodoId && gone.has(s.highlightedTodoId) ? null : s.highlightedTodoId,
          closed: withClosed(s, batch, options.record !== false),
        });
      },

      closeAll(options = {}) {
        const s = get();
        set({ chats: [], newTodos: [], focusedWindowId: null, highlightedTodoId: null, closed: withClosed(s, s.chats, options.record !== false) });
      },

      reopenClosed(hasFreeSlot) {
        const s = get();
        const batch = s.closed[s.closed.length - 1];
        if (!batch) return 0;
        set({ closed: s.closed.slice(0, -1) });
        let n = 0;
        for (const c of batch) {
          if (get().chats.some((x) => x.ref === c.ref)) continue;
          if (!c.docked && !hasFreeSlot()) break;
          set((st) => ({ chats: [...st.chats, { ...c }] }));
          n++;
        }
        return n;
      },

      dock(ref) {
        const s = get();
        if (!s.chats.some((c) => c.ref === ref)) return;
        set({ chats: s.chats.map((c) => (c.ref === ref ? { ...c, docked: true } : c)), focusedWindowId: s.focusedWindowId === ref ? null : s.focusedWindowId });
      },

      focus(id) {
        if (get().focusedWindowId !== id) set({ focusedWindowId: id });
      },

      highlight(todoId) {
        if (get().highlightedTodoId !== todoId) set({ highlightedTodoId: todoId });
      },

      addNewTodo(viewId) {
        const id = `${NEW_TODO_PREFIX}${newUuid()}`;
        set((s) => ({ newTodos: [...s.newTodos, { id, viewId }], focusedWindowId: id }));
        return id;
      },

      closeNewTodo(id) {
        set((s) => ({ newTodos: s.newTodos.filter((n) => n.id !== id), focusedWindowId: s.focusedWindowId === id ? null : s.focusedWindowId }));
      },

      swapTodo(oldRef, newRef, title) {
        const s = get();
        if (!s.chats.some((c) => c.ref === oldRef)) return;
        const chats = s.chats.filter((c) => c.ref !== newRef).map((c) => (c.ref === oldRef ? { ...c, ref: newRef, title, docked: undefined } : c));
        set({ chats, focusedWindowId: s.focusedWindowId === oldRef ? newRef : s.focusedWindowId, previousTodoId: oldRef });
      },

      convertPreviewToNewTodo(ref) {
        const s = get();
        const c = s.chats.find((x) => x.ref === ref);
        if (!c) return null;
        const id = `${NEW_TODO_PREFIX}${newUuid()}`;
        set({
          chats: s.chats.filter((x) => x.ref !== ref),
          newTodos: [...s.newTodos, { id, viewId: c.viewId }],
          previousTodoId: ref,
          focusedWindowId: id,
        });
        return id;
      },

      convertNewTodoToPreview(newTodoId, todoId, title) {
        const s = get();
        const n = s.newTodos.find((x) => x.id === newTodoId);
        if (!n) return;
        set({
          newTodos: s.newTodos.filter((x) => x.id !== newTodoId),
          chats: [...s.chats.filter((c) => c.ref !== todoId), { ref: todoId, viewId: n.viewId, title }],
          focusedWindowId: s.focusedWindowId === newTodoId ? todoId : s.focusedWindowId,
          previousTodoId: null,
        });
      },

      fillNewTodoWindow(todoId, viewId, title) {
        const s = get();
        if (s.chats.some((c) => c.ref === todoId)) {
          get().open(todoId, viewId, title);
          return true;
        }
        const slot = s.newTodos.find((n) => n.viewId === viewId);
        if (!slot) return false;
        get().convertNewTodoToPreview(slot.id, todoId, title);
        return true;
      },

      reconcileGridWindows(cells, isDetached) {
        if (cells === null) return;
        const s = get();
        const tiled = s.chats.filter((c) => !c.docked && !isDetached(c.ref)).length + s.newTodos.filter((n) => !isDetached(n.id)).length;
        let surplus = tiled - cells;
        if (surplus <= 0) return;
        const drop = new Set<string>();
        for (const n of [...s.newTodos].reverse()) {
          if (surplus <= 0) break;
          if (isDetached(n.id)) continue;
          drop.add(n.id);
          surplus--;
        }
        if (drop.size) set({ newTodos: s.newTodos.filter((n) => !drop.has(n.id)), focusedWindowId: s.focusedWindowId && drop.has(s.focusedWindowId) ? null : s.focusedWindowId });
      },
    }),
    {
      name: CHAT_STORAGE_KEY,
      version: CHAT_STORAGE_VERSION,
      storage: createJSONStorage(() => tabStorage),
      // Special windows (device connections, streams) belong to the moment; they are not kept.
      partialize: (s) => ({ chats: s.chats.filter((c) => !isSpecialRef(c.ref)), newTodos: s.newTodos, previousTodoId: s.previousTodoId }),
      migrate: (persisted) => migrateChats(persisted),
    },
  ),
);

// Version 1 named a window's todo `todoId`; now every window has a reference.
export function migrateChats(persisted: unknown): Pick<ChatWindowState, 'chats' | 'newTodos' | 'previousTodoId'> {
  const p = (persisted ?? {}) as { chats?: unknown; newTodos?: unknown; previousTodoId?: unknown };
  const chats = (Array.isArray(p.chats) ? p.chats : [])
    .map((c: Record<string, unknown>) => {
      const ref = typeof c?.ref === 'string' ? c.ref : typeof c?.todoId === 'string' ? c.todoId : null;
      if (!ref) return null;
      return { ref, viewId: typeof c.viewId === 'string' ? c.viewId : null, title: typeof c.title === 'string' ? c.title : '', ...(c.docked ? { docked: true } : {}) };
    })
    .filter((c): c is ChatWindow => c !== null);
  const newTodos = (Array.isArray(p.newTodos) ? p.newTodos : []).filter((n: Record<string, unknown>) => typeof n?.id === 'string') as NewTodoWindow[];
  return { chats, newTodos, previousTodoId: typeof p.previousTodoId === 'string' ? p.previousTodoId : null };
}
