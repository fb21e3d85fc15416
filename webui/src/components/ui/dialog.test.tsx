// The dialog's focus and Esc: it takes the focus by the data-autofocus rule when it opens, gives
// it back when it closes, and closes on Esc wherever the focus is unless it may not be closed.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, waitFor } from '@testing-library/react';
import { Dialog } from './dialog';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

describe('Dialog', () => {
  it('takes the focus when it opens, and gives it back when it closes', async () => {
    const opener = document.createElement('button');
    document.body.appendChild(opener);
    opener.focus();
    const close = vi.fn();
    const { rerender } = render(
      <Dialog title="Title" onClose={close}>
        <button type="button">First</button>
        <input name="field" data-autofocus="" />
      </Dialog>,
    );
    expect(document.activeElement?.getAttribute('name')).toBe('field');
    rerender(<></>);
    // Radix hands the focus back once the dialog has left the document.
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it.each(['dialog', 'alertdialog'] as const)('a %s without a marked field focuses the first control, never the close button', (role) => {
    render(
      <Dialog title="Title" role={role} onClose={() => undefined}>
        <button type="button">Cancel</button>
      </Dialog>,
    );
    expect(document.activeElement?.textContent).toBe('Cancel');
  });

  it.each([
    ['closes on Esc while the focus is on the page behind', true, 1],
    ['cannot be closed without onClose', false, 0],
  ])('%s', async (_name, closeable, calls) => {
    const close = vi.fn();
    render(
      <Dialog title="Title" onClose={closeable ? close : undefined}>
        <p>text</p>
      </Dialog>,
    );
    (document.activeElement as HTMLElement | null)?.blur();
    expect(document.activeElement).toBe(document.body);
    await act(async () => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(close).toHaveBeenCalledTimes(calls);
  });
});
