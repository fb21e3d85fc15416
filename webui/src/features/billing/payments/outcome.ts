// What the provider's answer to a card confirmation means for the page.
import type { ConfirmResult } from './provider';

export type PaymentOutcome = { kind: 'succeeded' } | { kind: 'waiting' } | { kind: 'failed'; message: string };

export const PAYMENT_FAILED = 'Payment processing failed';

export function paymentOutcome(result: Pick<ConfirmResult, 'error' | 'paymentIntent'> | undefined): PaymentOutcome {
  if (result?.error) return { kind: 'failed', message: result.error.message || PAYMENT_FAILED };
  const status = result?.paymentIntent?.status;
  if (status === 'succeeded') return { kind: 'succeeded' };
  if (status === 'requires_action') return { kind: 'waiting' };
  return { kind: 'failed', message: PAYMENT_FAILED };
}
