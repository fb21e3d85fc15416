// The settings dialog: the user's preferences and account actions in seven tabs, this tab's
// keyboard shortcuts, and the frame-rate overlay. The preferences this browser keeps alone are
// entities/settings.
export { SettingsDialog } from './components/SettingsDialog';
export { FpsOverlay } from './components/FpsOverlay';
export { openSettings } from './stores/settingsDialog';
export { UserAvatar } from './components/UserAvatar';

// The shortcuts' one consumer: screens that own an action run it on its stored binding.
export { useShortcut } from './hooks/useShortcut';
export type { ShortcutActionId } from './utils/hotkeys';
// The settings' row, for screens of other features that show settings of their own.
export { SettingRow } from './components/rows';
