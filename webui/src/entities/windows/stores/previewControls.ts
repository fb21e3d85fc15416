// The user's hold on the preview windows as a whole: parked in tabs to see the board (and which
// windows that parked), and the selection mode that acts on several windows at once.
import { create } from 'zustand';
import { useChatWindowStore } from './chatWindowStore';

interface PreviewControlsState {
  // The windows the last peek docked; restoring brings back those still docked.
  parkedRefs: string[];
  parked: boolean;
  selecting: boolean;
  selected: string[];
  park(): void;
  restore(): void;
  // Parks the windows for a screen that needs the board in view: only when some are shown and
  // none are parked yet. True when it parked; the caller then restores when it is done.
  parkAside(): boolean;
  startSelecting(): void;
  stopSelecting(): void;
  toggleSelected(id: string): void;
  setSelected(ids: string[]): void;
}

export const usePreviewControls = create<PreviewControlsState>()((set, get) => ({
  parkedRefs: [],
  parked: false,
  selecting: false,
  selected: [],
  park() {
    const chats = useChatWindowStore.getState();
    const refs = chats.chats.filter((c) => !c.docked).map((c) => c.ref);
    for (const ref of refs) chats.dock(ref);
    set({ parked: true, parkedRefs: refs, selecting: false, selected: [] });
  },
  restore() {
    const chats = useChatWindowStore.getState();
    const parked = new Set(get().parkedRefs);
    for (const c of chats.chats) if (parked.has(c.ref) && c.docked) chats.open(c.ref, c.viewId, c.title, { focus: false });
    set({ parked: false, parkedRefs: [] });
  },
  parkAside() {
    if (get().parked) return false;
    const chats = useChatWindowStore.getState();
    if (!chats.chats.some((c) => !c.docked) && chats.newTodos.length === 0) return false;
    get().park();
    return true;
  },
  startSelecting: () => set({ selecting: true, selected: [] }),
  stopSelecting: () => set({ selecting: false, selected: [] }),
  toggleSelected: (id) => set((s) => ({ selected: s.selected.includes(id) ? s.selected.filter((x) => x !== id) : [...s.selected, id] })),
  setSelected: (ids) => set({ selected: ids }),
}));
