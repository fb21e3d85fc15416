// Runs `handler` when a key press matches the binding this tab holds for `action`. The handler
// returns false when the action does not apply here (another todo is active, nothing to act on);
// the press then goes on as usual, else it is consumed. A press another handler consumed first
// is left alone, so one press acts once.
import { useEffect, useRef } from 'react';
import { useKeyboardStore } from '../stores/keyboardStore';
import { DEFAULT_BINDINGS, type ShortcutActionId } from '../utils/hotkeys';
import { shortcutFires } from '../utils/shortcutMatch';

export function useShortcut(action: ShortcutActionId, handler: (e: KeyboardEvent) => boolean | void): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented) return;
      const { enabled, bindings } = useKeyboardStore.getState();
      if (!shortcutFires(bindings[action] ?? DEFAULT_BINDINGS[action], e, enabled)) return;
      if (latest.current(e) === false) return;
      e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [action]);
}
