// The persisted UI settings ("ui-storage"): the board's view and status filter, which wall
// cards are open, the layout mode and a few expanded states. Version 4 dropped settings of
// older builds (the sign-in modal's, the per-project agents, and the status filter of then).
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import type { StatusFilterId, ViewModeId } from '../todos';

export const UI_STORAGE_KEY = 'ui-storage';
export const UI_STORAGE_VERSION = 4;

export interface UiSettings {
  boardViewMode: ViewModeId;
  boardStatus: StatusFilterId;
  mastheadOpen: boolean;
  openWallCard: string | null;
  hostCardView: string;
  layoutMode: string;
  scheduledTimestamps: Record<string, number>;
  systemPromptExpanded: boolean;
  sidebarTodosExpanded: boolean;
}

interface UiState extends UiSettings {
  setUi(patch: Partial<UiSettings>): void;
}

export const UI_DEFAULTS: UiSettings = {
  boardViewMode: 'board',
  boardStatus: 'all',
  mastheadOpen: false,
  openWallCard: 'resources',
  hostCardView: 'icons',
  // A stored "sidebar" stays what its user chose; everyone else starts in the floating layout.
  layoutMode: 'floating',
  scheduledTimestamps: {},
  systemPromptExpanded: false,
  sidebarTodosExpanded: false,
};

export type LayoutMode = 'floating' | 'sidebar';
// Anything but "sidebar" is the floating layout: an unknown stored value takes the default frame.
export const isFloatingLayout = (mode: unknown): boolean => mode !== 'sidebar';

const DROPPED_IN_V4 = ['showAuthModal', 'authModalCloseable', 'projectAgentIds', 'boardStatus'];

export function migrateUi(stored: unknown, version: number): Partial<UiSettings> {
  const out = { ...((stored ?? {}) as Record<string, unknown>) };
  if (version < 4) for (const k of DROPPED_IN_V4) delete out[k];
  return out as Partial<UiSettings>;
}

export const useUiStore = create<UiState>()(
  persist(
    (set) => ({
      ...UI_DEFAULTS,
      setUi: (patch) => set(patch),
    }),
    {
      name: UI_STORAGE_KEY,
      version: UI_STORAGE_VERSION,
      storage: createJSONStorage(() => localStorage),
      migrate: migrateUi,
      partialize: ({ setUi: _s, ...settings }) => settings,
    },
  ),
);
