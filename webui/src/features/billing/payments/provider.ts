// The one way into the payment provider. Its script comes from the provider's own servers, so it
// is fetched only when a screen that takes a card asks for it, and a failed load is forgotten so
// that a retry fetches it again. Nothing else in the application imports the provider's SDK.
import type { PaymentIntentResult, Stripe } from '@stripe/stripe-js';
import { settings } from '../../../lib/api/settings';

export type PaymentProvider = Stripe;
export type ConfirmResult = PaymentIntentResult;

let loading: Promise<PaymentProvider> | null = null;

export function loadPaymentProvider(): Promise<PaymentProvider> {
  loading ??= import('@stripe/stripe-js/pure')
    .then(({ loadStripe }) => loadStripe(settings().PUBLISHABLE_KEY))
    .then((stripe) => {
      if (!stripe) throw new Error('Stripe.js not available');
      return stripe;
    })
    .catch((e: unknown) => {
      loading = null;
      throw e;
    });
  return loading;
}
