import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { FAKE_OS, installFakeNative, type FakeNative } from '../testing/fakeNative';
import { DRAG_REGION_ATTRIBUTE } from '../lib/desktop/ipc';
import { WindowChrome } from './WindowChrome';

let native: FakeNative | null = null;
afterEach(() => {
  cleanup();
  native?.uninstall();
  native = null;
});

function desktop(maximized: { value: boolean }) {
  native = installFakeNative({
    'plugin:window|is_maximized': () => maximized.value,
    'plugin:window|minimize': () => null,
    'plugin:window|toggle_maximize': () => null,
    'plugin:window|close': () => null,
    'plugin:window|start_dragging': () => null,
    'plugin:window|start_resize_dragging': () => null,
  });
  return native;
}

describe('the window chrome', () => {
  it('buttons, drag strip and resize borders call the window plugin; the frame follows the maximized state', async () => {
    const maximized = { value: false };
    const n = desktop(maximized);
    const { container } = render(<WindowChrome />);
    expect(document.documentElement.classList.contains('desktop-chrome')).toBe(true);
    for (const [name, cmd] of [
      ['Minimize', 'plugin:window|minimize'],
      ['Maximize', 'plugin:window|toggle_maximize'],
      ['Close', 'plugin:window|close'],
    ] as const) {
      fireEvent.click(screen.getByRole('button', { name }));
      await waitFor(() => expect(n.commands().at(-1)).toBe(cmd));
    }
    const strip = container.querySelector('.window-drag-strip')!;
    // The page global acts on presses inside its drag-region attribute: the strip is the page's own.
    expect(strip.hasAttribute(DRAG_REGION_ATTRIBUTE)).toBe(false);
    fireEvent.mouseDown(strip, { button: 0, detail: 1 });
    await waitFor(() => expect(n.commands().at(-1)).toBe('plugin:window|start_dragging'));
    fireEvent.mouseDown(strip, { button: 0, detail: 2 });
    await waitFor(() => expect(n.commands().at(-1)).toBe('plugin:window|toggle_maximize'));

    const borders = [...container.querySelectorAll<HTMLElement>('.window-resize')];
    expect(borders.map((b) => b.dataset.direction)).toEqual(['North', 'South', 'West', 'East', 'NorthWest', 'NorthEast', 'SouthWest', 'SouthEast']);
    fireEvent.pointerDown(borders[5]!, { button: 0 });
    await waitFor(() => expect(n.calls.at(-1)).toEqual({ cmd: 'plugin:window|start_resize_dragging', args: { label: 'main', value: 'NorthEast' } }));
    const before = n.calls.length;
    fireEvent.pointerDown(borders[0]!, { button: 2 });
    expect(n.calls.length).toBe(before);

    expect(screen.getByTestId('window-frame')).toBeTruthy();
    await waitFor(() => expect(n.listeners('window://resize')).toBe(1));
    maximized.value = true;
    act(() => n.emit('window://resize', { width: 1280, height: 800 }));
    await waitFor(() => expect(screen.queryByTestId('window-frame')).toBeNull());
  });

  it('on macOS only the drag strip; in a browser nothing', () => {
    const n = desktop({ value: false });
    (n.ipc as { os: typeof FAKE_OS }).os = { ...FAKE_OS, platform: 'macos' };
    const { container, unmount } = render(<WindowChrome />);
    expect(container.querySelector('.window-drag-strip')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
    expect(container.querySelectorAll('.window-resize')).toHaveLength(0);
    expect(screen.queryByTestId('window-frame')).toBeNull();
    unmount();
    n.uninstall();
    const browser = render(<WindowChrome />);
    expect(browser.container.innerHTML).toBe('');
  });
});
