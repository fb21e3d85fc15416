// Virtual desktops: named sets of preview windows, one shown at a time. The shown desktop's
// windows live in the chat-window list as always; the others wait here until the user switches
// to them, so every other part of the windows keeps working on one list.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { newUuid } from '../../../lib/api/tabId';
import { isSpecialRef } from '../../../lib/surfaceRef';
import { tabStorage } from './tabStorage';
import { useChatWindowStore, type ChatWindow, type NewTodoWindow } from './chatWindowStore';
import { usePreviewControls } from './previewControls';

export const DESKTOP_STORAGE_KEY = 'virtual-desktops';

export interface Desktop {
  id: string;
  name: string;
}

export interface DesktopWindows {
  chats: ChatWindow[];
  newTodos: NewTodoWindow[];
}

interface DesktopState {
  desktops: Desktop[];
  activeId: string;
  // The windows of every desktop but the shown one.
  waiting: Record<string, DesktopWindows>;
  switchTo(id: string): void;
  // Adds a desktop after the others and shows it, empty.
  addDesktop(): string;
  // Removes a desktop; its windows join the desktop shown next, so closing one loses nothing.
  removeDesktop(id: string): void;
}

const FIRST: Desktop = { id: 'desktop-1', name: 'Desktop 1' };

// "Desktop {n}" with the lowest number no desktop carries.
export function nextDesktopName(desktops: readonly Desktop[]): string {
  const taken = new Set(desktops.map((d) => d.name));
  let n = 1;
  while (taken.has(`Desktop ${n}`)) n++;
  return `Desktop ${n}`;
}

// Takes the shown windows off screen. A peek in progress is ended first, so that the windows it
// parked travel as windows and come back as such.
function takeShown(): DesktopWindows {
  const controls = usePreviewControls.getState();
  if (controls.parked) controls.restore();
  if (controls.selecting) controls.stopSelecting();
  const s = useChatWindowStore.getState();
  return { chats: s.chats, newTodos: s.newTodos };
}

function show(w: DesktopWindows | undefined): void {
  useChatWindowStore.setState({ chats: w?.chats ?? [], newTodos: w?.newTodos ?? [], focusedWindowId: null, highlightedTodoId: null });
}

export const useDesktopStore = create<DesktopState>()(
  persist(
    (set, get) => ({
      desktops: [FIRST],
      activeId: FIRST.id,
      waiting: {},

      switchTo(id) {
        const s = get();
        if (id === s.activeId || !s.desktops.some((d) => d.id === id)) return;
        const leaving = takeShown();
        const { [id]: arriving, ...rest } = s.waiting;
        set({ activeId: id, waiting: { ...rest, [s.activeId]: leaving } });
        show(arriving);
      },

      addDesktop() {
        const s = get();
        const desktop = { id: `desktop-${newUuid()}`, name: nextDesktopName(s.desktops) };
        set({ desktops: [...s.desktops, desktop] });
        get().switchTo(desktop.id);
        return desktop.id;
      },

      removeDesktop(id) {
        const s = get();
        const at = s.desktops.findIndex((d) => d.id === id);
        if (at < 0 || s.desktops.length < 2) return;
        if (id === s.activeId) get().switchTo(s.desktops[at + 1]?.id ?? s.desktops[at - 1]!.id);
        const after = get();
        const { [id]: removed, ...waiting } = after.waiting;
        set({ desktops: after.desktops.filter((d) => d.id !== id), waiting });
        if (!removed) return;
        const shown = useChatWindowStore.getState();
        const refs = new Set(shown.chats.map((c) => c.ref));
        useChatWindowStore.setState({
          chats: [...shown.chats, ...removed.chats.filter((c) => !refs.has(c.ref))],
          newTodos: [...shown.newTodos, ...removed.newTodos],
        });
      },
    }),
    {
      name: DESKTOP_STORAGE_KEY,
      version: 1,
      storage: createJSONStorage(() => tabStorage),
      // Like the window list itself, special windows belong to the moment and are not kept.
      partialize: (s) => ({
        desktops: s.desktops,
        activeId: s.activeId,
        waiting: Object.fromEntries(Object.entries(s.waiting).map(([id, w]) => [id, { chats: w.chats.filter((c) => !isSpecialRef(c.ref)), newTodos: w.newTodos }])),
      }),
      merge: (persisted, current) => {
        const p = (persisted ?? {}) as Partial<DesktopState>;
        const desktops = Array.isArray(p.desktops) && p.desktops.length > 0 ? p.desktops : current.desktops;
        const activeId = desktops.some((d) => d.id === p.activeId) ? p.activeId! : desktops[0]!.id;
        return { ...current, desktops, activeId, waiting: p.waiting && typeof p.waiting === 'object' ? p.waiting : {} };
      },
    },
  ),
);
