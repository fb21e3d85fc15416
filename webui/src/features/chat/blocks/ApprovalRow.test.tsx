import { cleanup, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Block } from '../../../lib/api/router';
import { loadShellReader } from '../../../lib/permissions';
import { renderWithProviders } from '../../../testing/render';
import { ApprovalRow } from './ApprovalRow';

// A row left drawn keeps its question's timer, which would fire once the test's window is gone.
afterEach(cleanup);

const bash = (cmd: string) => ({ id: 'b1', type: 'bash', cmd, status: 'AWAITING_APPROVAL' }) as Block;

describe('the approval row of a shell command', () => {
  it('reads the command once however often the row is drawn, and says what runs from the folder', async () => {
    const reader = await loadShellReader();
    const read = vi.spyOn(reader, 'patterns');
    const view = renderWithProviders(<ApprovalRow block={bash('git status')} messageId="m1" todoId="t1" />);
    expect(await screen.findByText(/Allow device:BASH\(cmd: git status \*\)\?/)).toBeTruthy();
    expect(screen.getByText(/core\.fsmonitor/)).toBeTruthy();
    // The chat hands the row a new block record with every update of the message.
    for (let i = 0; i < 5; i++) view.rerender(<ApprovalRow block={bash('git status')} messageId="m1" todoId="t1" />);
    expect(read).toHaveBeenCalledTimes(1);
    view.rerender(<ApprovalRow block={bash('ls -la')} messageId="m1" todoId="t1" />);
    expect(await screen.findByText(/Allow device:BASH\(cmd: ls \*\)\?/)).toBeTruthy();
    expect(read).toHaveBeenCalledTimes(2);
    read.mockRestore();
    view.unmount();
  });

  it('offers no pattern for a script too long to read', async () => {
    renderWithProviders(<ApprovalRow block={bash('ls -la src\n'.repeat(2000))} messageId="m1" todoId="t1" />);
    expect(await screen.findByText('Allow this tool call?')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Approve' })).toBeTruthy();
  });
});
