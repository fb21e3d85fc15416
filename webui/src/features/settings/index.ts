// The settings dialog: the user's preferences and account actions in seven tabs, and the
// frame-rate overlay. The dialog's open state (`openSettings`), the keyboard shortcuts and the
// preferences this browser keeps alone are entities/settings.
export { SettingsDialog } from './components/SettingsDialog';
export { FpsOverlay } from './components/FpsOverlay';
export { UserAvatar } from './components/UserAvatar';
