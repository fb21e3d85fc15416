// Whether a key press is one of a binding's combinations. A bracketed key compares with the
// press's physical code, any other key with the character or key name it produced, both in the
// form the binding editor records them, so a recorded binding always matches its own press.
import { combos, isBareCombo, normalizeCombo, recordCombo } from './hotkeys';

type Press = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey' | 'isComposing' | 'keyCode' | 'target'> & {
  getModifierState?(k: string): boolean;
};

function editable(target: EventTarget | null): boolean {
  const el = target as (HTMLElement & { type?: string }) | null;
  if (!el || typeof el.tagName !== 'string') return false;
  if (el.isContentEditable) return true;
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea' || tag === 'select') return true;
  return tag === 'input' && !['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file'].includes(el.type ?? 'text');
}

export function matchesBinding(binding: string, press: Press): boolean {
  const byKey = recordCombo(press, false);
  const byCode = recordCombo(press, true);
  const key = byKey && 'combo' in byKey ? normalizeCombo(byKey.combo).toLowerCase() : null;
  const code = byCode && 'combo' in byCode ? normalizeCombo(byCode.combo).toLowerCase() : null;
  return combos(binding).some((c) => {
    const wanted = c.toLowerCase();
    if (wanted !== (c.endsWith(']') ? code : key)) return false;
    // A bare combination (a binding stored before the editor refused them) is typing in a text field.
    return !(isBareCombo(c) && editable(press.target));
  });
}

// A binding fires when shortcuts are on, no input method is composing text, and the press is
// one of its combinations.
export function shortcutFires(binding: string | undefined, press: Press, enabled: boolean): boolean {
  if (!enabled || !binding) return false;
  if (press.isComposing || press.keyCode === 229) return false;
  return matchesBinding(binding, press);
}
