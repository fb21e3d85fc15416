// The side panel of each todo: which view it shows, the preview and terminal asked for, and
// whether it takes the whole width. An entry lives while a page instance holds its todo; pages
// report what they show so that agents can ask (shownViewOf).
import { create } from 'zustand';
import { openAt } from '../../browser';

export type PanelView = 'changes' | 'agents' | 'preview' | 'browser' | 'terminal';

export interface RequestedPreview {
  url: string;
  nonce: number;
}
export interface TerminalTarget {
  deviceId: string;
  // The machine's name, which the terminal greets with; the id when it has none.
  name?: string;
  cwd?: string;
  nonce: number;
  // Bumped by every opening, also of the terminal already shown: each one hands it the keyboard.
  focus?: number;
}
export interface PanelEntry {
  view: PanelView | null;
  requestedPreview: RequestedPreview | null;
  terminalTarget: TerminalTarget | null;
  expanded: boolean;
}

export const DEFAULT_PANEL: PanelEntry = Object.freeze({ view: null, requestedPreview: null, terminalTarget: null, expanded: false }) as PanelEntry;

interface PanelState {
  entries: Record<string, PanelEntry>;
  holders: Record<string, string[]>;
  shown: Record<string, Record<string, PanelView>>;
  setView(todoId: string, view: PanelView | null): void;
  openPreview(todoId: string, url: string): void;
  openBrowser(todoId: string, url: string): void;
  openTerminal(todoId: string, target: { deviceId: string; name?: string; cwd?: string }): void;
  toggleExpanded(todoId: string): void;
  close(todoId: string): void;
  reportShown(todoId: string, instance: string, view: PanelView | null): void;
  acquire(todoId: string, instance: string): void;
  release(todoId: string, instance: string): void;
}

const without = <T,>(record: Record<string, T>, key: string): Record<string, T> => {
  const next = { ...record };
  delete next[key];
  return next;
};

export const useCollectedPanelStore = create<PanelState>()((set, get) => {
  const entryOf = (todoId: string) => get().entries[todoId] ?? DEFAULT_PANEL;
  // Every update that changes nothing leaves the store as it was, so no view renders for it.
  const patch = (todoId: string, change: Partial<PanelEntry>) => {
    const old = entryOf(todoId);
    const next = { ...old, ...change };
    if ((Object.keys(change) as (keyof PanelEntry)[]).every((k) => Object.is(old[k], next[k]))) return;
    set((s) => ({ entries: { ...s.entries, [todoId]: next } }));
  };
  return {
    entries: {},
    holders: {},
    shown: {},
    setView: (todoId, view) => patch(todoId, { view }),
    openPreview: (todoId, url) =>
      patch(todoId, { view: 'preview', requestedPreview: { url, nonce: (entryOf(todoId).requestedPreview?.nonce ?? 0) + 1 } }),
    openBrowser: (todoId, url) => {
      openAt(todoId, url);
      patch(todoId, { view: 'browser' });
    },
    openTerminal: (todoId, target) => {
      const current = entryOf(todoId).terminalTarget;
      const focus = (current?.focus ?? 0) + 1;
      if (current && current.deviceId === target.deviceId) return patch(todoId, { view: 'terminal', terminalTarget: { ...current, focus } });
      patch(todoId, { view: 'terminal', terminalTarget: { ...target, nonce: (current?.nonce ?? 0) + 1, focus } });
    },
    toggleExpanded: (todoId) => patch(todoId, { expanded: !entryOf(todoId).expanded }),
    close: (todoId) => {
      if (!get().entries[todoId] || get().entries[todoId] === DEFAULT_PANEL) return;
      patch(todoId, { ...DEFAULT_PANEL });
    },
    reportShown: (todoId, instance, view) => {
      const views = get().shown[todoId] ?? {};
      if ((views[instance] ?? null) === view) return;
      const next = view ? { ...views, [instance]: view } : without(views, instance);
      set((s) => ({ shown: { ...s.shown, [todoId]: next } }));
    },
    acquire: (todoId, instance) => {
      const list = get().holders[todoId] ?? [];
      if (list.includes(instance)) return;
      set((s) => ({ holders: { ...s.holders, [todoId]: [...list, instance] } }));
    },
    release: (todoId, instance) => {
      const list = (get().holders[todoId] ?? []).filter((i) => i !== instance);
      if (list.length > 0) return set((s) => ({ holders: { ...s.holders, [todoId]: list } }));
      set((s) => ({ holders: without(s.holders, todoId), entries: without(s.entries, todoId), shown: without(s.shown, todoId) }));
    },
  };
});

export const panelEntry = (todoId: string): PanelEntry => useCollectedPanelStore.getState().entries[todoId] ?? DEFAULT_PANEL;

// The view shown by the first page instance that reports one.
export function shownViewOf(todoId: string): PanelView | null {
  const views = useCollectedPanelStore.getState().shown[todoId];
  if (!views) return null;
  for (const v of Object.values(views)) if (v) return v;
  return null;
}
