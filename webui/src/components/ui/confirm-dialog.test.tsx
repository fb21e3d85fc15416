// The shared question: where the focus starts, what Esc answers, and that a busy one holds.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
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
