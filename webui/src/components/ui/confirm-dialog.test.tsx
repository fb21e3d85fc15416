// The shared question: where the focus starts, what Esc answers, that a busy one holds, and that
// a deliberate one takes only presses begun after it had stood for a moment.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QUESTION_ARM_MS } from '../../lib/deliberate';
import { ConfirmDialog } from './confirm-dialog';

afterEach(cleanup);

function ask(props: Partial<Parameters<typeof ConfirmDialog>[0]> = {}) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  render(
    <ConfirmDialog title="Delete it?" confirmLabel="Delete" onConfirm={onConfirm} onCancel={onCancel} {...props}>
      <p>Gone for good.</p>
    </ConfirmDialog>,
  );
  return { onConfirm, onCancel };
}

describe('ConfirmDialog', () => {
  it.each([
    ['starts on Cancel', {}, 'Cancel'],
    ['starts on the confirm button when asked', { focusConfirm: true }, 'Delete'],
  ])('%s', (_name, props, focused) => {
    ask(props);
    expect(document.activeElement?.textContent).toBe(focused);
  });

  it('answers Cancel on Esc and confirms with its button', async () => {
    const { onConfirm, onCancel } = ask();
    expect(screen.getByRole('alertdialog', { name: 'Delete it?' })).toBeTruthy();
    await userEvent.keyboard('{Escape}');
    expect(onCancel).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it('while busy takes no answer, not even Esc', async () => {
    const { onCancel } = ask({ busy: true });
    await userEvent.keyboard('{Escape}');
    expect(onCancel).not.toHaveBeenCalled();
    for (const name of ['Cancel', 'Delete']) expect(screen.getByRole<HTMLButtonElement>('button', { name }).disabled).toBe(true);
  });
});

describe('a deliberate question', () => {
  // The question's clock is the test's: what counts as early does not depend on the machine's pace.
  let now = 0;
  beforeEach(() => {
    now = 10_000;
    vi.spyOn(performance, 'now').mockImplementation(() => now);
  });
  afterEach(() => vi.restoreAllMocks());
  const later = () => {
    now += QUESTION_ARM_MS + 100;
  };
  const confirm = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Delete' });

  it('ignores answers at first, shows them as not yet available, then takes a click', async () => {
    const { onConfirm, onCancel } = ask({ deliberate: true });
    expect(confirm().getAttribute('aria-disabled')).toBe('true');
    await userEvent.click(confirm());
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onConfirm).not.toHaveBeenCalled();
    expect(onCancel).not.toHaveBeenCalled();
    await waitFor(() => expect(confirm().getAttribute('aria-disabled')).toBeNull(), { timeout: 5000 });
    later();
    await userEvent.click(confirm());
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a pointer press begun before it armed', () => fireEvent.pointerDown(confirm()), () => fireEvent.click(confirm(), { detail: 1 })],
    ['a key held since before it armed', () => fireEvent.keyDown(confirm(), { key: 'Enter', code: 'Enter' }), () => {
      fireEvent.keyDown(confirm(), { key: 'Enter', code: 'Enter', repeat: true });
      fireEvent.click(confirm(), { detail: 0 });
      fireEvent.keyUp(confirm(), { key: 'Enter', code: 'Enter' });
    }],
    ['a Space held since before it armed and let go after', () => fireEvent.keyDown(confirm(), { key: ' ', code: 'Space' }), () => {
      fireEvent.keyUp(confirm(), { key: ' ', code: 'Space' });
      fireEvent.click(confirm(), { detail: 0 });
    }],
  ])('does not take %s', async (_name, before, after) => {
    const { onConfirm } = ask({ deliberate: true });
    before();
    later();
    after();
    expect(onConfirm).not.toHaveBeenCalled();
    // The keys' release is over before the next case.
    await new Promise((r) => setTimeout(r, 0));
  });

  it('takes a click with no press behind it (assistive technology activating the button) only once armed', () => {
    const { onConfirm } = ask({ deliberate: true });
    confirm().click();
    expect(onConfirm).not.toHaveBeenCalled();
    later();
    confirm().click();
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it('takes a fresh key press on its button once armed, and Esc at any time', async () => {
    const { onConfirm, onCancel } = ask({ deliberate: true, focusConfirm: true });
    await userEvent.keyboard('{Enter}');
    expect(onConfirm).not.toHaveBeenCalled();
    later();
    await userEvent.keyboard('{Enter}');
    expect(onConfirm).toHaveBeenCalledTimes(1);
    cleanup();
    const next = ask({ deliberate: true });
    await userEvent.keyboard('{Escape}');
    expect(next.onCancel).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
  });
});
