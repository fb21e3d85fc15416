// The shortcut syntax of the binding editor: alternatives separated by ",", each a combination of
// modifiers and one key joined by "+"; a key in brackets is a physical key (a KeyboardEvent.code
// such as "[KeyS]"), any other key is the character or key name the keyboard produces.

export interface ShortcutAction {
  id: string;
  name: string;
  binding: string;
}

export const SHORTCUT_ACTIONS = [
  { id: 'goUp', name: 'Go up', binding: 'Alt+W' },
  { id: 'goDown', name: 'Go down', binding: 'Alt+S' },
  { id: 'applyChanges', name: 'Apply changes', binding: 'Alt+A' },
  { id: 'approveAndRemember', name: 'Approve and remember', binding: 'Alt+R' },
  { id: 'rejectChanges', name: 'Reject changes', binding: 'Alt+D' },
  { id: 'execute', name: 'Execute', binding: 'Ctrl+S' },
  { id: 'refresh', name: 'Refresh', binding: 'Ctrl+R,F5' },
  { id: 'newTodo', name: 'New TODO', binding: 'Alt+N' },
] as const satisfies readonly ShortcutAction[];

export type ShortcutActionId = (typeof SHORTCUT_ACTIONS)[number]['id'];

export const DEFAULT_BINDINGS: Readonly<Record<string, string>> = Object.fromEntries(SHORTCUT_ACTIONS.map((a) => [a.id, a.binding]));

const MODIFIERS = ['Ctrl', 'Alt', 'Shift', 'Meta'] as const;
const PHYSICAL = /^\[[A-Z][A-Za-z0-9]*\]$/;

export const BARE_KEY_REFUSAL = 'A shortcut needs Ctrl, Alt or Meta, unless its key is a function key (F1 to F24)';
const FUNCTION_KEY = /^(\[)?F([1-9]|1[0-9]|2[0-4])(\])?$/i;
// Keys that edit the recorded text rather than being recorded.
const CLEARING_KEYS = new Set(['Backspace', 'Delete']);

// Without Ctrl, Alt or Meta a combination is typing (a letter, a digit, Enter, the arrows; Shift
// only changes the character): only the function keys stand alone.
export function isBareCombo(combo: string): boolean {
  const parts = combo.split('+').map((p) => p.trim());
  const key = parts[parts.length - 1]!;
  const strong = parts.slice(0, -1).some((p) => ['ctrl', 'control', 'alt', 'meta'].includes(p.toLowerCase()));
  return !strong && !FUNCTION_KEY.test(key);
}

export const ALTGRAPH_REFUSAL = 'AltGraph character entry cannot be recorded as a physical shortcut. Use key mode for characters.';

// The refusal of a binding's text, or null when it is well formed.
export function hotkeyError(text: string): string | null {
  if (text.trim() === '') return 'Hotkey cannot be empty';
  for (const alternative of text.split(',')) {
    const parts = alternative.split('+').map((p) => p.trim());
    if (parts.some((p) => p === '')) return 'Invalid hotkey format: empty parts detected';
    const key = parts[parts.length - 1]!;
    if (key.startsWith('[') && !PHYSICAL.test(key)) return 'Invalid physical key: use a bracketed KeyboardEvent.code, such as [KeyS]';
    if (isBareCombo(alternative)) return BARE_KEY_REFUSAL;
  }
  return null;
}

// One combination in a comparable form: modifiers in a fixed order, a character key in upper case.
export function normalizeCombo(combo: string): string {
  const parts = combo.split('+').map((p) => p.trim());
  const key = parts.pop()!;
  const mods = MODIFIERS.filter((m) => parts.some((p) => p.toLowerCase() === m.toLowerCase() || (m === 'Ctrl' && p.toLowerCase() === 'control')));
  return [...mods, key.length === 1 ? key.toUpperCase() : key].join('+');
}

export const combos = (binding: string) => binding.split(',').map((c) => c.trim()).filter(Boolean).map(normalizeCombo);

// The message when `binding` for `actionId` shares a combination with another action's binding.
export function hotkeyConflict(actionId: string, binding: string, bindings: Readonly<Record<string, string>>): string | null {
  const mine = new Set(combos(binding));
  for (const action of SHORTCUT_ACTIONS) {
    if (action.id === actionId) continue;
    const theirs = bindings[action.id] ?? action.binding;
    if (combos(theirs).some((c) => mine.has(c))) return `Conflict: This shortcut is already used for "${action.name}"`;
  }
  return null;
}

type KeyPress = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'> & { getModifierState?(k: string): boolean };

// The combination a key press records, or null while only modifiers are held. In physical mode
// the key is its code in brackets; AltGraph is refused there, since the code would not give the
// character the user meant.
export function recordCombo(e: KeyPress, physical: boolean): { combo: string } | { error: string } | null {
  if (['Control', 'Alt', 'Shift', 'Meta', 'AltGraph'].includes(e.key)) return null;
  if (physical && e.getModifierState?.('AltGraph')) return { error: ALTGRAPH_REFUSAL };
  const mods = [e.ctrlKey && 'Ctrl', e.altKey && 'Alt', e.shiftKey && 'Shift', e.metaKey && 'Meta'].filter(Boolean) as string[];
  const key = physical ? `[${e.code}]` : e.key === ' ' ? 'Space' : e.key.length === 1 ? e.key.toUpperCase() : e.key;
  return { combo: [...mods, key].join('+') };
}

// What a key press does in the binding editor: Backspace or Delete alone clears what was
// recorded; a bare key is refused, since it would fire while the user types; anything else is
// recorded as recordCombo gives it.
export function editorKey(e: KeyPress, physical: boolean): { combo: string } | { error: string } | { clear: true } | null {
  if (CLEARING_KEYS.has(e.key) && !e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey) return { clear: true };
  const recorded = recordCombo(e, physical);
  if (recorded && 'combo' in recorded && isBareCombo(recorded.combo)) return { error: BARE_KEY_REFUSAL };
  return recorded;
}
