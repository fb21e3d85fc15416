// The part of the top-up that needs the payment provider: the card field for a new card and the
// pay button. Loaded only with the provider's script, on the screens that take a card.
import { useState, type FormEvent } from 'react';
import { CardElement, Elements, useElements, useStripe } from '@stripe/react-stripe-js';
import type { StripeCardElementOptions } from '@stripe/stripe-js';
import { formatDollars } from '../utils/money';
import { paymentOutcome, type PaymentOutcome } from './outcome';
import type { PaymentProvider } from './provider';

export interface CardPaymentProps {
  stripe: PaymentProvider;
  // The saved card chosen, or null for a new card.
  paymentMethodId: string | null;
  total: number;
  // Checks the amount and creates the payment intent, once per submission; null when refused.
  start: () => Promise<{ clientSecret: string } | null>;
  onOutcome: (outcome: PaymentOutcome) => void;
}

function cardStyle(): StripeCardElementOptions {
  const css = getComputedStyle(document.documentElement);
  const v = (name: string) => css.getPropertyValue(name).trim() || undefined;
  return { style: { base: { color: v('--fg'), fontSize: v('--text-md'), '::placeholder': { color: v('--muted') } }, invalid: { color: v('--danger') } } };
}

function CardForm({ paymentMethodId, total, start, onOutcome }: Omit<CardPaymentProps, 'stripe'>) {
  const stripe = useStripe();
  const elements = useElements();
  const [name, setName] = useState('');
  const [save, setSave] = useState(true);
  const [busy, setBusy] = useState(false);
  const [style] = useState(cardStyle);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!stripe || !elements || busy) return;
    setBusy(true);
    try {
      const intent = await start();
      if (!intent) return;
      const card = elements.getElement(CardElement);
      const result = paymentMethodId
        ? await stripe.confirmCardPayment(intent.clientSecret, { payment_method: paymentMethodId })
        : card
          ? await stripe.confirmCardPayment(intent.clientSecret, {
              payment_method: { card, billing_details: { name } },
              ...(save ? { setup_future_usage: 'off_session' as const } : {}),
              return_url: `${window.location.origin}/billing?payment_success=true`,
            })
          : undefined;
      onOutcome(paymentOutcome(result));
    } catch (err) {
      onOutcome({ kind: 'failed', message: err instanceof Error ? err.message : String(err) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="card-payment" onSubmit={submit} aria-label="Card payment">
      {paymentMethodId ? null : (
        <>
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
        </>
      )}
      <button type="submit" className="primary" disabled={busy || !stripe}>
        {busy ? 'Processing…' : `Pay ${formatDollars(total)}`}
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
