// The part of the top-up that needs the payment provider: the card field for a new card and the
// pay button. Loaded only with the provider's script, on the screens that take a card.
import { useState, type FormEvent } from 'react';
import { CardElement, Elements, useElements, useStripe } from '@stripe/react-stripe-js';
import type { StripeCardElementOptions } from '@stripe/stripe-js';
import { formatDollars } from '../utils/money';
import type { ConfirmResult, PaymentProvider } from './provider';

export type Confirm = (clientSecret: string) => Promise<ConfirmResult | undefined>;

export interface CardPaymentProps {
  stripe: PaymentProvider;
  // The saved card chosen, or null for a new card.
  paymentMethodId: string | null;
  // The total to pay, or null while the amount cannot be read.
  total: number | null;
  // Locked from the first submission until its outcome; the form sends nothing meanwhile.
  locked: boolean;
  // Runs one submission: the caller checks the amount, creates the intent and then confirms it
  // with the provider through `confirm`.
  pay: (confirm: Confirm) => void;
}

function cardStyle(): StripeCardElementOptions {
  const css = getComputedStyle(document.documentElement);
  const v = (name: string) => css.getPropertyValue(name).trim() || undefined;
  return { style: { base: { color: v('--fg'), fontSize: v('--text-md'), '::placeholder': { color: v('--muted') } }, invalid: { color: v('--danger') } } };
}

function CardForm({ paymentMethodId, total, locked, pay }: Omit<CardPaymentProps, 'stripe'>) {
  const stripe = useStripe();
  const elements = useElements();
  const [name, setName] = useState('');
  const [save, setSave] = useState(true);
  const [style] = useState(cardStyle);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!stripe || !elements || locked) return;
    pay(async (clientSecret) => {
      if (paymentMethodId) return stripe.confirmCardPayment(clientSecret, { payment_method: paymentMethodId });
      const card = elements.getElement(CardElement);
      if (!card) return undefined;
      return stripe.confirmCardPayment(clientSecret, {
        payment_method: { card, billing_details: { name } },
        ...(save ? { setup_future_usage: 'off_session' as const } : {}),
        return_url: `${window.location.origin}/billing?payment_success=true`,
      });
    });
  };

  return (
    <form className="card-payment" onSubmit={submit} aria-label="Card payment" aria-busy={locked || undefined}>
      {paymentMethodId ? null : (
        <fieldset className="card-fields" disabled={locked}>
          <label className="field">
            <span>Cardholder name</span>
            <input value={name} onChange={(e) => setName(e.target.value)} autoComplete="cc-name" required />
          </label>
          <div className="field">
            <span>Card</span>
            <div className="card-field">
              <CardElement options={style} />
            </div>
          </div>
          <label className="check">
            <input type="checkbox" checked={save} onChange={(e) => setSave(e.target.checked)} />
            <span>Save this card for later payments</span>
          </label>
        </fieldset>
      )}
      <button type="submit" className="primary" disabled={locked || !stripe}>
        {locked ? 'Processing…' : total === null ? 'Pay' : `Pay ${formatDollars(total)}`}
      </button>
    </form>
  );
}

export function CardPayment({ stripe, ...props }: CardPaymentProps) {
  return (
    <Elements stripe={stripe}>
      <CardForm {...props} />
    </Elements>
  );
}
