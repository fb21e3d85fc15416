// The one way into the payment provider. Its script comes from the provider's own servers, so it
// is fetched only when a screen that takes a card asks for it. The fetch gets a bounded wait: a
// script whose packets are dropped would otherwise keep the form loading for good, and the SDK's
// own loader keeps one pending load forever. A failed or timed-out load is forgotten, so that a
// retry fetches the script again. Nothing else in the application imports the provider's SDK.
import type { PaymentIntentResult, Stripe } from '@stripe/stripe-js';
import { settings } from '../../../lib/api/settings';
import { loadOnce } from '../../../lib/loadOnce';

export type PaymentProvider = Stripe;
export type ConfirmResult = PaymentIntentResult;

// The release of the provider's script that the SDK package is pinned to.
const SCRIPT_URL = 'https://js.stripe.com/endive/stripe.js';
export const PROVIDER_WAIT_MS = 15_000;

type WithProvider = Window & { Stripe?: unknown };

let attempts = 0;

function fetchScript(): Promise<void> {
  if ((window as WithProvider).Stripe) return Promise.resolve();
  // A retry asks for a distinct address: the browser would otherwise join the load that hangs.
  const attempt = ++attempts;
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = attempt === 1 ? SCRIPT_URL : `${SCRIPT_URL}?attempt=${attempt}`;
    script.async = true;
    const settle = (error: Error | null) => {
      clearTimeout(timer);
      script.onload = script.onerror = null;
      if (error) script.remove();
      if (error) reject(error);
      else resolve();
    };
    const timer = setTimeout(() => settle(new Error('The payment provider did not answer')), PROVIDER_WAIT_MS);
    script.onload = () => settle((window as WithProvider).Stripe ? null : new Error('Stripe.js not available'));
    script.onerror = () => settle(new Error('Failed to load Stripe.js'));
    document.head.appendChild(script);
  });
}

export const loadPaymentProvider: () => Promise<PaymentProvider> = loadOnce(() =>
  fetchScript()
    // With the script in place the SDK's loader finds it and only builds the client.
    .then(() => import('@stripe/stripe-js/pure'))
    .then(({ loadStripe }) => loadStripe(settings().PUBLISHABLE_KEY))
    .then((stripe) => {
      if (!stripe) throw new Error('Stripe.js not available');
      return stripe;
    }),
);
