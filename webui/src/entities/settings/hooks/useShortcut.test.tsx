// The shortcuts' matcher against the presses a user makes, and the hook that runs a screen's
// action on the binding this tab holds.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import { useKeyboardStore } from '../stores/keyboardStore';
import { DEFAULT_BINDINGS } from '../utils/hotkeys';
import { shortcutFires } from '../utils/shortcutMatch';
import { useShortcut } from './useShortcut';

type Press = Parameters<typeof shortcutFires>[1];
const press = (key: string, code: string, mods: Partial<Press> = {}): Press =>
  ({ key, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, isComposing: false, keyCode: 0, target: document.body, ...mods }) as Press;
const field = () => document.createElement('textarea');

describe('shortcut matcher', () => {
  const cases: [string, string, Press, boolean][] = [
    ['modifier and letter, either case', 'Alt+W', press('w', 'KeyW', { altKey: true }), true],
    ['the letter alone is not Alt+W', 'Alt+W', press('w', 'KeyW'), false],
    ['an extra modifier is another combination', 'Alt+W', press('w', 'KeyW', { altKey: true, shiftKey: true }), false],
    ['modifier names in any order and spelling', 'alt+control+k', press('k', 'KeyK', { ctrlKey: true, altKey: true }), true],
    ['key mode follows the layout: "z" on the physical Y key', 'Ctrl+Z', press('z', 'KeyY', { ctrlKey: true }), true],
    ['physical mode follows the position: [KeyS] whatever the letter', 'Ctrl+[KeyS]', press('o', 'KeyS', { ctrlKey: true }), true],
    ['physical mode ignores the character', 'Ctrl+[KeyS]', press('s', 'KeyD', { ctrlKey: true }), false],
    ['a character Alt gives on another system still matches [KeyW]', 'Alt+[KeyW]', press('∑', 'KeyW', { altKey: true }), true],
    ['first of two alternatives', 'Ctrl+R,F5', press('r', 'KeyR', { ctrlKey: true }), true],
    ['second of two alternatives', 'Ctrl+R,F5', press('F5', 'F5'), true],
    ['neither alternative', 'Ctrl+R,F5', press('F6', 'F6'), false],
    ['Space by name', 'Ctrl+Space', press(' ', 'Space', { ctrlKey: true }), true],
    ['a plain letter in a text field is typing', 'Q', press('q', 'KeyQ', { target: field() }), false],
    ['a plain letter elsewhere fires', 'Q', press('q', 'KeyQ'), true],
    ['Shift and a letter in a text field is typing', 'Shift+Q', press('Q', 'KeyQ', { shiftKey: true, target: field() }), false],
    ['a physical plain key in a text field is typing', '[KeyQ]', press('q', 'KeyQ', { target: field() }), false],
    ['a modified key fires in a text field', 'Alt+S', press('s', 'KeyS', { altKey: true, target: field() }), true],
    ['a function key fires in a text field', 'Ctrl+R,F5', press('F5', 'F5', { target: field() }), true],
    ['while an input method composes nothing fires', 'Alt+S', press('s', 'KeyS', { altKey: true, isComposing: true }), false],
    ['the composition key code also counts as composing', 'Alt+S', press('Process', 'KeyS', { altKey: true, keyCode: 229 }), false],
    ['a modifier alone is no press of the combination', 'Alt+S', press('Alt', 'AltLeft', { altKey: true }), false],
  ];
  it.each(cases)('%s: %s', (_what, binding, p, fires) => {
    expect(shortcutFires(binding, p, true)).toBe(fires);
  });

  it('fires nothing while shortcuts are switched off', () => {
    expect(shortcutFires('Alt+W', press('w', 'KeyW', { altKey: true }), false)).toBe(false);
  });
});

function Probe({ onGoUp }: { onGoUp(): boolean | void }) {
  useShortcut('goUp', onGoUp);
  return <textarea aria-label="Message" />;
}

describe('useShortcut', () => {
  beforeEach(() => useKeyboardStore.setState({ enabled: true, bindings: { ...DEFAULT_BINDINGS } }));
  afterEach(cleanup);

  it('runs on the stored binding, not the default, and consumes the press', () => {
    const onGoUp = vi.fn();
    render(<Probe onGoUp={onGoUp} />);
    useKeyboardStore.setState({ bindings: { ...DEFAULT_BINDINGS, goUp: 'Alt+Q' } });
    expect(fireEvent.keyDown(window, { key: 'w', code: 'KeyW', altKey: true })).toBe(true);
    expect(onGoUp).not.toHaveBeenCalled();
    const unhandled = fireEvent.keyDown(window, { key: 'q', code: 'KeyQ', altKey: true });
    expect(onGoUp).toHaveBeenCalledTimes(1);
    expect(unhandled).toBe(false);
  });

  it('leaves the press alone when the handler declines or the switch is off', () => {
    const onGoUp = vi.fn(() => false);
    render(<Probe onGoUp={onGoUp} />);
    expect(fireEvent.keyDown(window, { key: 'w', code: 'KeyW', altKey: true })).toBe(true);
    expect(onGoUp).toHaveBeenCalledTimes(1);
    useKeyboardStore.setState({ enabled: false });
    fireEvent.keyDown(window, { key: 'w', code: 'KeyW', altKey: true });
    expect(onGoUp).toHaveBeenCalledTimes(1);
  });

  it('one press acts once when two screens take the same action', () => {
    const first = vi.fn();
    const second = vi.fn();
    render(
      <>
        <Probe onGoUp={first} />
        <Probe onGoUp={second} />
      </>,
    );
    fireEvent.keyDown(window, { key: 'w', code: 'KeyW', altKey: true });
    expect(first.mock.calls.length + second.mock.calls.length).toBe(1);
  });
});
