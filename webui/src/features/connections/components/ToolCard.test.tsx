import { cleanup, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../../testing/render';
import type { ToolEntry, ToolStatus } from '../../../entities/tools';
import type { PanelMachine } from '../../../entities/connections';
import { STATUS_RETRIES, ToolCard } from './ToolCard';

const tools = vi.hoisted(() => ({ checkToolStatus: vi.fn() }));
vi.mock('../../../entities/tools', async (original) => ({
  ...(await original<typeof import('../../../entities/tools')>()),
  checkToolStatus: tools.checkToolStatus,
  useMachineTools: () => undefined,
  useToolOp: () => null,
}));

const entry = {
  label: 'Fake link login',
  summary: 'A login through a link',
  description: '',
  category: 'developer',
  installer: { kind: 'system' },
  loginCmd: 'fake-login',
  statusCmd: 'fake-login status',
} as unknown as ToolEntry;
const signedOut: ToolStatus = { installed: true, authenticated: false, output: '', accounts: [] };
const machine = (online: boolean): PanelMachine => ({ id: 'm1', kind: 'bridge', name: 'login-box', online, tools: null });
const card = (online: boolean) => <ToolCard machine={machine(online)} toolKey="fake-link" entry={entry} recorded={undefined} context={{ onPrompt: () => {} }} />;

beforeEach(() => tools.checkToolStatus.mockReset());
afterEach(cleanup);

describe("a tool card's status check", () => {
  it('asks again when the machine did not answer, until it does', async () => {
    tools.checkToolStatus.mockResolvedValueOnce(null).mockResolvedValueOnce(signedOut);
    renderWithProviders(card(true));
    await screen.findByText('Waiting for this host. Make sure it is online.');
    await waitFor(() => expect(screen.getByText('Not linked')).toBeTruthy(), { timeout: 5_000 });
    expect(screen.queryByText('Waiting for this host. Make sure it is online.')).toBeNull();
    expect(tools.checkToolStatus).toHaveBeenCalledTimes(2);
  });

  it('gives up after a few unanswered checks', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      tools.checkToolStatus.mockResolvedValue(null);
      renderWithProviders(card(true));
      for (let i = 0; i < STATUS_RETRIES + 3; i++) await vi.advanceTimersByTimeAsync(2_500);
      expect(tools.checkToolStatus).toHaveBeenCalledTimes(STATUS_RETRIES + 1);
      expect(screen.getByText('Waiting for this host. Make sure it is online.')).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });

  it('waits for an offline machine and checks once it comes online', async () => {
    tools.checkToolStatus.mockResolvedValue(signedOut);
    const { rerender } = renderWithProviders(card(false));
    await screen.findByText('Waiting for this host. Make sure it is online.');
    expect(tools.checkToolStatus).not.toHaveBeenCalled();
    rerender(card(true));
    await screen.findByText('Not linked');
    expect(tools.checkToolStatus).toHaveBeenCalledTimes(1);
  });
});
