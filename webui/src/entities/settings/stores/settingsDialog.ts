// Whether the settings dialog is open, and on which tab.
import { create } from 'zustand';

export type SettingsTab = 'profile' | 'context' | 'view' | 'behavior' | 'keyboard' | 'data' | 'apikeys';

interface SettingsDialogState {
  open: boolean;
  tab: SettingsTab;
  openSettings(tab?: SettingsTab): void;
  setTab(tab: SettingsTab): void;
  closeSettings(): void;
}

export const useSettingsDialog = create<SettingsDialogState>()((set) => ({
  open: false,
  tab: 'profile',
  openSettings: (tab = 'profile') => set({ open: true, tab }),
  setTab: (tab) => set({ tab }),
  closeSettings: () => set({ open: false }),
}));

export const openSettings = (tab?: SettingsTab) => useSettingsDialog.getState().openSettings(tab);
