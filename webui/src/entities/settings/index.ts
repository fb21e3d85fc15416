// The preferences this browser keeps alone, for the screens they shape; the settings dialog's open
// state and tab; the keyboard shortcuts.
export { usePageSettings, type VirtualDesktopsMode } from './pageSettings';
export { useSettingsDialog, openSettings, type SettingsTab } from './stores/settingsDialog';

// The shortcuts' one consumer: screens that own an action run it on its stored binding.
export { useShortcut } from './hooks/useShortcut';
export { useKeyboardStore } from './stores/keyboardStore';
export {
  SHORTCUT_ACTIONS,
  DEFAULT_BINDINGS,
  ALTGRAPH_REFUSAL,
  BARE_KEY_REFUSAL,
  hotkeyConflict,
  hotkeyError,
  editorKey,
  recordCombo,
  type ShortcutAction,
  type ShortcutActionId,
} from './utils/hotkeys';

// The composer's mention sources, which the settings can turn off.
export { MENTION_SOURCES, enabledMentionSources, type MentionSource } from './mentionSources';
