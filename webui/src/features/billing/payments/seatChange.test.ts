import { describe, expect, it } from 'vitest';
import { fakeStripe, type FakeStripeScript } from '../../../testing/fakeStripe.js';
import type { SeatChangeAnswer } from '../../../lib/api/router';
import { paymentOutcome } from './outcome';
import { SEAT_TEXTS, settleSeatChange } from './seatChange';

const INVOICE = 'https://pay.example/invoice/1';
const SECRET = 'pi_seats_1_secret_x';

async function settle(answer: SeatChangeAnswer, script: FakeStripeScript = {}) {
  const stripe = fakeStripe(script);
  const opened: string[] = [];
  const notice = await settleSeatChange(answer, async () => stripe, (u) => opened.push(u));
  const calls = (window as unknown as { __fakeStripe: { calls: { name: string }[] } }).__fakeStripe.calls.map((c) => c.name);
  return { notice, opened, calls };
}

describe('a seat change after the backend accepted it', () => {
  it.each([
    ['needs a new method, invoice at hand: opens it', { clientSecret: SECRET, hostedInvoiceUrl: INVOICE }, { retrieve: 'requires_payment_method' }, ['info', SEAT_TEXTS.newMethodOnInvoice], [INVOICE], ['retrievePaymentIntent']],
    ['needs a new method, no invoice', { clientSecret: SECRET }, { retrieve: 'requires_payment_method' }, ['error', SEAT_TEXTS.newMethod], [], ['retrievePaymentIntent']],
    ['confirmed with the card', { clientSecret: SECRET }, { retrieve: 'requires_confirmation', confirm: ['succeed'] }, ['success', SEAT_TEXTS.submitted], [], ['retrievePaymentIntent', 'confirmCardPayment']],
    ['the card needs an extra step: submitted, the provider finishes it', { clientSecret: SECRET }, { retrieve: 'requires_confirmation', confirm: ['action'] }, ['success', SEAT_TEXTS.submitted], [], ['retrievePaymentIntent', 'confirmCardPayment']],
    ['the card is declined', { clientSecret: SECRET }, { retrieve: 'requires_action', confirm: ['fail'] }, ['error', SEAT_TEXTS.confirmFailed], [], ['retrievePaymentIntent', 'confirmCardPayment']],
    ['already processing: nothing to confirm', { clientSecret: SECRET }, { retrieve: 'processing' }, ['success', SEAT_TEXTS.submitted], [], ['retrievePaymentIntent']],
    ['only a hosted invoice', { hostedInvoiceUrl: INVOICE }, {}, ['info', SEAT_TEXTS.hosted], [INVOICE], []],
    ['applied at once', { success: true, message: 'Seats updated to 4 + 1.' }, {}, ['success', 'Seats updated to 4 + 1.'], [], []],
    ['nothing usable', {}, {}, ['error', SEAT_TEXTS.notApplied], [], []],
  ] as const)('%s', async (_, answer, script, [tone, text], opened, calls) => {
    const got = await settle(answer, script as FakeStripeScript);
    expect(got.notice).toEqual({ tone, text });
    expect(got.opened).toEqual(opened);
    expect(got.calls).toEqual(calls);
  });

  it('a provider that cannot load fails the confirmation, not the page', async () => {
    const notice = await settleSeatChange({ clientSecret: SECRET }, () => Promise.reject(new Error('Failed to load Stripe.js')), () => undefined);
    expect(notice).toEqual({ tone: 'error', text: SEAT_TEXTS.confirmFailed });
  });
});

describe('a card confirmation’s answer', () => {
  it.each([
    [{ paymentIntent: { status: 'succeeded' } }, { kind: 'succeeded' }],
    [{ paymentIntent: { status: 'requires_action' } }, { kind: 'waiting' }],
    [{ paymentIntent: { status: 'canceled' } }, { kind: 'failed', message: 'Payment processing failed' }],
    [{ error: { message: 'Your card was declined.' } }, { kind: 'failed', message: 'Your card was declined.' }],
    [undefined, { kind: 'failed', message: 'Payment processing failed' }],
  ])('%o -> %o', (result, outcome) => expect(paymentOutcome(result as never)).toEqual(outcome));
});
