// "Add Funds to Your Account": the amount with its bounds, the estimate (replaced by the
// backend's figures once the intent exists), the card to pay with, and the provider's form.
// Without the provider's script the rest of the form still works and says why it cannot pay.
import { lazy, Suspense, useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { useAuthStore } from '../../auth';
import { usePaymentMethods } from '../api/paymentMethods';
import type { PaymentOutcome } from '../payments/outcome';
import { usePaymentProvider } from '../payments/usePaymentProvider';
import { amountDigits, formatDollars, topUpEstimate, topUpRefusal, type Estimate } from '../utils/money';
import { MAX_AMOUNT, MIN_AMOUNT } from '../utils/plans';

const CardPayment = lazy(() => import('../payments/CardPayment').then((m) => ({ default: m.CardPayment })));

function PaymentFormUnavailable({ retry }: { retry: () => void }) {
  return (
    <div className="inline-error" role="alert">
      <span>Payment form unavailable. The payment provider could not be reached.</span>
      <button type="button" onClick={retry}>
        Retry
      </button>
    </div>
  );
}

export function TopUp({ onClose }: { onClose: () => void }) {
  const [text, setText] = useState('1');
  const [shownError, setShownError] = useState<string | null>(null);
  const [figures, setFigures] = useState<Estimate | null>(null);
  const [status, setStatus] = useState<PaymentOutcome | null>(null);
  const addressValid = useAuthStore((s) => s.userSettings?.['addressValid'] === true);
  const methods = usePaymentMethods();
  const [choice, setChoice] = useState<string | null>(null);
  const provider = usePaymentProvider();
  const createIntent = useMutation(trpc.billing.createPaymentIntent.mutationOptions());

  const amount = Number(text || '0');
  const shown = figures ?? topUpEstimate(amount, addressValid);
  const saved = methods.data ?? [];
  const methodId = choice ?? saved.find((m) => m.isDefault)?.id ?? saved[0]?.id ?? 'new';

  const start = async () => {
    const refused = topUpRefusal(amount);
    setShownError(refused);
    setStatus(null);
    if (refused) return null;
    try {
      const answer = await createIntent.mutateAsync(methodId === 'new' ? { amount } : { amount, paymentMethodId: methodId });
      setFigures({ subtotal: answer.subtotal, tax: answer.taxAmount, total: answer.totalAmount });
      return answer;
    } catch (e) {
      setStatus({ kind: 'failed', message: errorText(e) });
      return null;
    }
  };
  const onOutcome = (o: PaymentOutcome) => {
    if (o.kind === 'succeeded') onClose();
    else setStatus(o);
  };

  return (
    <div className="top-up" role="group" aria-labelledby="top-up-title">
      <div className="top-up-head">
        <h3 id="top-up-title">Add Funds to Your Account</h3>
        <button type="button" className="link-button" onClick={onClose}>
          Cancel
        </button>
      </div>
      <div className="field">
        <label htmlFor="top-up-amount">Amount (USD)</label>
        <input
          id="top-up-amount"
          inputMode="numeric"
          value={text}
          aria-describedby="top-up-bounds"
          aria-invalid={shownError ? true : undefined}
          onChange={(e) => {
            setText(amountDigits(e.target.value));
            setFigures(null);
            setShownError(null);
          }}
        />
        <small id="top-up-bounds" className="muted">
          Whole dollars, ${MIN_AMOUNT} to ${MAX_AMOUNT.toLocaleString('en-US')}
        </small>
      </div>
      {shownError ? (
        <p className="form-error" role="alert">
          {shownError}
        </p>
      ) : null}
      <dl className="estimate" aria-label="Estimate">
        <dt>Subtotal</dt>
        <dd>{formatDollars(shown.subtotal)}</dd>
        <dt>Tax (27%)</dt>
        <dd>{formatDollars(shown.tax)}</dd>
        <dt>Total</dt>
        <dd className="estimate-total">{formatDollars(shown.total)}</dd>
      </dl>
      <fieldset className="method-choice">
        <legend>Pay with</legend>
        {saved.map((m) => (
          <label key={m.id} className="check">
            <input type="radio" name="top-up-method" checked={methodId === m.id} onChange={() => setChoice(m.id)} />
            <span>
              {m.brand.toUpperCase()} •••• {m.last4}
            </span>
          </label>
        ))}
        <label className="check">
          <input type="radio" name="top-up-method" checked={methodId === 'new'} onChange={() => setChoice('new')} />
          <span>New card</span>
        </label>
      </fieldset>
      {provider.status === 'failed' ? (
        <PaymentFormUnavailable retry={provider.retry} />
      ) : provider.status === 'loading' ? (
        <p className="loading-text" role="status">
          Loading the payment form…
        </p>
      ) : (
        <Suspense fallback={<p className="loading-text">Loading the payment form…</p>}>
          <CardPayment stripe={provider.stripe} paymentMethodId={methodId === 'new' ? null : methodId} total={shown.total} start={start} onOutcome={onOutcome} />
        </Suspense>
      )}
      {status?.kind === 'waiting' ? (
        <p className="notice" role="status">
          Waiting for your bank to confirm the payment…
        </p>
      ) : null}
      {status?.kind === 'failed' ? (
        <p className="form-error" role="alert">
          {status.message}
        </p>
      ) : null}
    </div>
  );
}
