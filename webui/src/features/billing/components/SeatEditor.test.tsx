import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc } from '../../../testing/fakeRpc';
import { fakeStripe } from '../../../testing/fakeStripe.js';
import { loadPaymentProvider } from '../payments/provider';
import { SeatEditor } from './SeatEditor';

vi.mock('../payments/provider', () => ({ loadPaymentProvider: vi.fn() }));

// Generous bounds: the suite shares a loaded machine.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function setUp() {
  const rpc = stubRpc({
    'billing.getSubscriptionBilling': () => ({ editable: true, teamId: 't1', interval: 'month', seats: { standard: 2, premium: 1 }, occupied: { standard: 1, premium: 1 }, pendingChange: null }),
    'billing.getTeamSeatQuote': (input) => {
      const { standard, premium } = input as { standard: number; premium: number };
      return { quoteId: `q-${standard}-${premium}`, standard, premium, currentTotal: 18000, newTotal: standard * 3000 + premium * 12000, amountDue: 3000, interval: 'month' };
    },
    'billing.confirmTeamSeatChange': () => ({ clientSecret: 'pi_s_secret_x' }),
  });
  vi.mocked(loadPaymentProvider).mockResolvedValue(fakeStripe({ retrieve: 'requires_confirmation', confirm: ['succeed'] }));
  renderWithProviders(<SeatEditor owner />);
  return rpc;
}

const setCount = async (label: string, n: string) => {
  const field = screen.getByLabelText(label);
  await userEvent.clear(field);
  if (n) await userEvent.type(field, n);
};

describe('the seat editor', () => {
  it.each([
    ['1', '0', 'Team pricing starts at 2 seats: invite a co-founder or your first hire'],
    ['501', '0', 'Seat counts must be whole numbers between 0 and 500'],
  ])('%s standard and %s premium are refused without a quote', async (standard, premium, text) => {
    const rpc = setUp();
    await screen.findByText('$230/month');
    await setCount('Standard seats', standard);
    await setCount('Premium seats', premium);
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(screen.getByRole('button', { name: 'Confirm seat change' })).toHaveProperty('disabled', true);
    const asked = rpc.calls.filter((c) => c.path === 'billing.getTeamSeatQuote').map((c) => c.input);
    expect(asked).not.toContainEqual({ teamId: 't1', standard: Number(standard), premium: Number(premium) });
  });

  it('opens on the paid seats: the current price, no change to confirm and no quote asked', async () => {
    const rpc = setUp();
    await screen.findByText('$230/month');
    expect(screen.getByLabelText('Standard seats')).toHaveProperty('value', '2');
    expect(screen.getByLabelText('Premium seats')).toHaveProperty('value', '1');
    const estimate = screen.getByLabelText('Seat change');
    expect(estimate.textContent).toContain('Price$180/month');
    expect(estimate.textContent).not.toContain('New price');
    expect(screen.getByRole('button', { name: 'Confirm seat change' })).toHaveProperty('disabled', true);
    expect(rpc.calls.some((c) => c.path === 'billing.getTeamSeatQuote')).toBe(false);
  });

  it('a change is quoted, confirmed, paid with the card and the seat queries refreshed', async () => {
    const rpc = setUp();
    await screen.findByText('$230/month');
    await setCount('Standard seats', '3');
    expect(screen.getByText('$260/month')).toBeTruthy();
    const confirm = screen.getByRole('button', { name: 'Confirm seat change' });
    await vi.waitFor(() => expect(confirm).toHaveProperty('disabled', false), { timeout: 10_000 });
    const before = rpc.calls.filter((c) => c.path === 'billing.getSubscriptionBilling').length;
    await userEvent.click(confirm);
    expect(await screen.findByText('Payment submitted. Refresh the seat counts to check when the change is applied.')).toBeTruthy();
    expect(rpc.calls.find((c) => c.path === 'billing.confirmTeamSeatChange')!.input).toEqual({ quoteId: 'q-3-1' });
    await vi.waitFor(() => expect(rpc.calls.filter((c) => c.path === 'billing.getSubscriptionBilling').length).toBeGreaterThan(before), { timeout: 10_000 });
  });
});
