// The settings dialog: the user's preferences and account actions in seven tabs, the preferences
// kept by this browser alone, this tab's keyboard shortcuts, and the frame-rate overlay.
export { SettingsDialog, SETTINGS_TABS } from './components/SettingsDialog';
export { FpsOverlay } from './components/FpsOverlay';
export { openSettings, useSettingsDialog, type SettingsTab } from './stores/settingsDialog';
export { usePageSettings, type PageSettings, type VirtualDesktopsMode } from './stores/pageSettings';
export { useKeyboardStore } from './stores/keyboardStore';
export { SHORTCUT_ACTIONS, DEFAULT_BINDINGS } from './utils/hotkeys';
