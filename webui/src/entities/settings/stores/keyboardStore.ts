// The keyboard shortcuts of this tab: taken from the user's settings record when it arrives, and
// kept here when a save fails, so that a binding the service did not take still works in this tab.
import { create } from 'zustand';
import { currentSettings, subscribeUserRecord, useAuthStore } from '../../auth';
import { showError, showSuccess } from '../../../components/ui/toast';
import { DEFAULT_BINDINGS } from '../utils/hotkeys';

interface KeyboardState {
  enabled: boolean;
  bindings: Record<string, string>;
  setBinding(actionId: string, binding: string): Promise<void>;
  setEnabled(enabled: boolean): Promise<void>;
  restoreDefaults(): Promise<void>;
}

function fromSettings(settings: Record<string, unknown> | null): Pick<KeyboardState, 'enabled' | 'bindings'> {
  const saved = settings?.['keyboardBindings'];
  return {
    enabled: settings?.['keyboardShortcutsEnabled'] !== false,
    bindings: { ...DEFAULT_BINDINGS, ...(saved && typeof saved === 'object' ? (saved as Record<string, string>) : {}) },
  };
}

async function save(patch: Record<string, unknown>): Promise<boolean> {
  try {
    await useAuthStore.getState().syncKeyboardSettings(patch);
    return true;
  } catch {
    showError('Shortcut not saved', 'Could not reach the server — it applies to this tab only.');
    return false;
  }
}

export const useKeyboardStore = create<KeyboardState>()((set, get) => ({
  ...fromSettings(currentSettings()),
  async setBinding(actionId, binding) {
    const bindings = { ...get().bindings, [actionId]: binding };
    set({ bindings });
    await save({ keyboardBindings: bindings });
  },
  async setEnabled(enabled) {
    set({ enabled });
    if (await save({ keyboardShortcutsEnabled: enabled })) {
      showSuccess(enabled ? 'Keyboard shortcuts are now active' : 'Keyboard shortcuts have been disabled');
    }
  },
  async restoreDefaults() {
    set({ bindings: { ...DEFAULT_BINDINGS } });
    if (await save({ keyboardBindings: { ...DEFAULT_BINDINGS } })) showSuccess('Keyboard shortcuts have been reset to defaults');
  },
}));

// A new settings record (sign-in, another account) replaces this tab's shortcuts; a rollback of a
// failed save does not, since the tab keeps what the user chose.
let lastRecordUser: string | null | undefined;
subscribeUserRecord((now) => {
  const user = now.user?.id ?? null;
  if (user === lastRecordUser) return;
  lastRecordUser = user;
  useKeyboardStore.setState(fromSettings(now.settings));
});
