// The preferences kept by this browser alone rather than on the user's settings record: tips in
// the chat, the frame-rate overlay and the virtual-desktops mode.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';

export type VirtualDesktopsMode = 'auto' | 'always' | 'off';

export interface PageSettings {
  showTips: boolean;
  showFps: boolean;
  virtualDesktops: VirtualDesktopsMode;
}

interface PageSettingsState extends PageSettings {
  setPageSetting(patch: Partial<PageSettings>): void;
}

export const PAGE_SETTINGS_KEY = 'quelmo_page_settings';

export const usePageSettings = create<PageSettingsState>()(
  persist(
    (set) => ({
      showTips: true,
      showFps: false,
      virtualDesktops: 'auto',
      setPageSetting: (patch) => set(patch),
    }),
    {
      name: PAGE_SETTINGS_KEY,
      version: 1,
      storage: createJSONStorage(() => localStorage),
      partialize: ({ setPageSetting: _s, ...rest }) => rest,
    },
  ),
);
