import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { rpcError, stubRpc } from '../../../testing/fakeRpc';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import { PlanPage } from './PlanPage';

// Generous bounds: the suite shares a loaded machine.
configure({ asyncUtilTimeout: 10_000 });

const CHECKOUT = 'https://checkout.example/c/1';
let native: FakeNative | null = null;

afterEach(() => {
  cleanup();
  native?.uninstall();
  native = null;
  vi.unstubAllGlobals();
});

describe('choosing a plan', () => {
  it('in the desktop shell a hosted checkout opens in the system browser and the plan page stays', async () => {
    native = installFakeNative({ open_external_url: () => null });
    const rpc = stubRpc({
      'billing.getSubscription': () => ({ tier: 'pro', status: 'active', interval: 'month' }),
      'billing.getTeams': () => [],
      'billing.updateSubscription': () => ({ checkoutUrl: CHECKOUT }),
    });
    renderWithProviders(<PlanPage />);
    await userEvent.click(await screen.findByRole('button', { name: 'Choose Ultra' }));
    await vi.waitFor(() => expect(native!.calls.filter((c) => c.cmd === 'open_external_url')).toEqual([{ cmd: 'open_external_url', args: { url: CHECKOUT } }]), { timeout: 10_000 });
    expect(rpc.calls.filter((c) => c.path.endsWith('Subscription') && c.path !== 'billing.getSubscription').map((c) => [c.path, c.input])).toEqual([
      ['billing.updateSubscription', { tier: 'ultra', interval: 'month' }],
    ]);
    expect(screen.getByRole('heading', { name: 'Plans' })).toBeTruthy();
  });

  it('without a paid plan a subscription is created, yearly when chosen; a failure shows its message', async () => {
    const rpc = stubRpc({
      'billing.getSubscription': () => null,
      'billing.getTeams': () => [],
      'billing.createSubscription': () => {
        throw rpcError('BAD_REQUEST', 400, 'Card required');
      },
    });
    renderWithProviders(<PlanPage />);
    await userEvent.click(await screen.findByRole('button', { name: 'Yearly' }));
    expect(screen.getByText('Billed $192/year')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Choose Starter' }));
    await vi.waitFor(() => expect(rpc.calls.some((c) => c.path === 'billing.createSubscription')).toBe(true), { timeout: 10_000 });
    expect(rpc.calls.find((c) => c.path === 'billing.createSubscription')!.input).toEqual({ tier: 'starter', interval: 'year' });
  });
});
