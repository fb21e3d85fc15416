import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc, type RpcHandlers } from '../../../testing/fakeRpc';
import { fakeStripe, type FakeStripeScript } from '../../../testing/fakeStripe.js';
import { loadCardForm } from '../payments/cardForm';
import { loadPaymentProvider } from '../payments/provider';
import { TopUp } from './TopUp';

vi.mock('../payments/provider', () => ({ loadPaymentProvider: vi.fn() }));
vi.mock('../payments/cardForm', async (importOriginal) => {
  const real = await importOriginal<typeof import('../payments/cardForm')>();
  return { loadCardForm: vi.fn(real.loadCardForm) };
});

// Generous bounds: the suite shares a loaded machine.
configure({ asyncUtilTimeout: 10_000 });

const CARDS = [{ id: 'pm_1', brand: 'visa', last4: '4242', expMonth: 1, expYear: 2030, isDefault: true }];

function setUp(script: FakeStripeScript | 'unreachable') {
  const handlers: RpcHandlers = {
    'billing.getPaymentMethods': () => CARDS,
    'billing.createPaymentIntent': (input) => {
      const { amount } = input as { amount: number };
      return { clientSecret: `pi_${amount}_secret_t`, subtotal: amount, taxAmount: 0, totalAmount: amount };
    },
  };
  const rpc = stubRpc(handlers);
  vi.mocked(loadPaymentProvider).mockImplementation(() => (script === 'unreachable' ? Promise.reject(new Error('Failed to load Stripe.js')) : Promise.resolve(fakeStripe(script))));
  const onClose = vi.fn();
  renderWithProviders(<TopUp onClose={onClose} />);
  const intents = () => rpc.calls.filter((c) => c.path === 'billing.createPaymentIntent');
  return { onClose, intents };
}

async function pay(amount: string) {
  const user = userEvent.setup();
  const field = screen.getByLabelText('Amount (USD)');
  await user.clear(field);
  await user.type(field, amount);
  await user.click(await screen.findByRole('button', { name: /^Pay / }));
}

describe('the top-up with a scripted provider', () => {
  beforeEach(() => vi.mocked(loadPaymentProvider).mockReset());
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it.each([
    ['succeed', 'closes the form', null],
    ['action', 'waits for the bank', 'Waiting for your bank to confirm the payment…'],
    ['fail', 'shows the provider’s message', 'Your card was declined.'],
  ] as const)('a confirmation that answers %s %s', async (step, _, text) => {
    const { onClose, intents } = setUp({ confirm: [step] });
    await screen.findByRole('radio', { name: 'VISA •••• 4242' });
    await pay('50');
    if (text) expect(await screen.findByText(text)).toBeTruthy();
    else await waitFor(() => expect(onClose).toHaveBeenCalledOnce(), { timeout: 10_000 });
    expect(intents().map((c) => c.input)).toEqual([{ amount: 50, paymentMethodId: 'pm_1' }]);
  });

  it.each([
    ['4', 'Min amount is $5'],
    ['5001', 'Max amount is $5000'],
  ])('$%s is refused before any call', async (amount, text) => {
    const { intents } = setUp({ confirm: ['succeed'] });
    await pay(amount);
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect(intents()).toEqual([]);
  });

  it.each(['5', '5000'])('$%s is accepted', async (amount) => {
    const { intents, onClose } = setUp({ confirm: ['succeed'] });
    await pay(amount);
    await waitFor(() => expect(onClose).toHaveBeenCalled(), { timeout: 10_000 });
    expect(intents().map((c) => (c.input as { amount: number }).amount)).toEqual([Number(amount)]);
  });

  it('the backend’s figures replace the estimate', async () => {
    setUp({ confirm: ['action'] });
    await pay('10');
    await screen.findByText('Waiting for your bank to confirm the payment…');
    // The estimate added 27%; the backend said this address pays no tax.
    expect(screen.getByLabelText('Estimate').textContent).toContain('Tax (27%)$0.00');
  });

  it.each([
    ['a provider that cannot be reached', 'provider'],
    ['a card form whose code did not arrive', 'form'],
  ] as const)('%s leaves the amount and estimate working, and a retry loads the form', async (_, missing) => {
    const user = userEvent.setup();
    if (missing === 'form') vi.mocked(loadCardForm).mockImplementationOnce(() => Promise.reject(new TypeError('Failed to fetch dynamically imported module')));
    setUp(missing === 'provider' ? 'unreachable' : { confirm: ['succeed'] });
    const unavailable = await screen.findByText(/Payment form unavailable/);
    await user.type(screen.getByLabelText('Amount (USD)'), '0');
    expect(screen.getByLabelText('Estimate').textContent).toContain('Total$12.70');
    vi.mocked(loadPaymentProvider).mockImplementation(() => Promise.resolve(fakeStripe({ confirm: ['succeed'] })));
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('button', { name: 'Pay $12.70' })).toBeTruthy();
    expect(unavailable.isConnected).toBe(false);
  });
});
