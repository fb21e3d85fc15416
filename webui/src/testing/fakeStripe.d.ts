import type { Stripe } from '@stripe/stripe-js';

export interface FakeStripeScript {
  confirm?: ('succeed' | 'action' | 'fail')[];
  retrieve?: string;
}
export function fakeStripe(script?: FakeStripeScript): Stripe;
