// "Add Funds to Your Account": the amount with its bounds, the estimate (replaced by the
// backend's figures once the intent exists), the card to pay with, and the provider's form.
// Without the provider's script the rest of the form still works and says why it cannot pay.
// One submission is one payment: the form is locked from the first click until the outcome,
// which for a card that needs an extra step is the service's report of the intent.
import { useEffect, useRef, useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { unanswered } from '../../../lib/api/noAnswer';
import { invalidateBilling, onPaymentReport } from '../../../lib/realtime';
import { useUserSettings } from '../../../entities/auth';
import { usePaymentMethods } from '../api/paymentMethods';
import { useSingleFlight } from '../hooks/useSingleFlight';
import type { Confirm } from '../payments/CardPayment';
import { PAYMENT_FAILED, paymentOutcome, type PaymentOutcome } from '../payments/outcome';
import { usePaymentProvider } from '../payments/usePaymentProvider';
import { formatDollars, readAmount, topUpEstimate, topUpRefusal, type Estimate } from '../utils/money';
import { MAX_AMOUNT, MIN_AMOUNT } from '../utils/plans';

export const OFFLINE_MESSAGE = 'You are offline. Check your connection, then pay again.';
export const UNREACHABLE_MESSAGE = "The payment service can't be reached right now. Nothing was charged: try again in a moment.";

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

const isOffline = () => typeof navigator !== 'undefined' && navigator.onLine === false;

export function TopUp({ onClose }: { onClose: () => void }) {
  const [text, setText] = useState('1');
  const [shownError, setShownError] = useState<string | null>(null);
  const [figures, setFigures] = useState<Estimate | null>(null);
  const [status, setStatus] = useState<PaymentOutcome | null>(null);
  // The intent whose extra step the bank is finishing; the form stays locked until it settles.
  const [waitingFor, setWaitingFor] = useState<string | null>(null);
  const waitingRef = useRef<string | null>(null);
  const addressValid = useUserSettings((s) => s?.['addressValid'] === true);
  const methods = usePaymentMethods();
  const [choice, setChoice] = useState<string | null>(null);
  const provider = usePaymentProvider();
  // A payment never waits for the network to come back: offline it fails, and only a new click
  // sends it again.
  const createIntent = useMutation({ ...trpc.billing.createPaymentIntent.mutationOptions(), networkMode: 'always' });
  const flight = useSingleFlight();

  const reading = readAmount(text);
  const amount = reading.ok ? reading.cents / 100 : null;
  const shown = figures ?? (amount === null ? null : topUpEstimate(amount, addressValid));
  const saved = methods.data ?? [];
  const methodId = choice ?? saved.find((m) => m.isDefault)?.id ?? saved[0]?.id ?? 'new';
  const locked = flight.pending || waitingFor !== null;

  const wait = (intentId: string | null) => {
    waitingRef.current = intentId;
    setWaitingFor(intentId);
  };
  const finish = (o: PaymentOutcome) => {
    invalidateBilling();
    if (o.kind === 'succeeded') onClose();
    else setStatus(o);
  };

  const finishRef = useRef(finish);
  finishRef.current = finish;
  useEffect(
    () =>
      onPaymentReport((r) => {
        const waiting = waitingRef.current;
        if (waiting === null || (r.paymentIntentId !== null && r.paymentIntentId !== waiting)) return;
        waitingRef.current = null;
        setWaitingFor(null);
        finishRef.current(r.succeeded ? { kind: 'succeeded' } : { kind: 'failed', message: r.error || PAYMENT_FAILED });
      }),
    [],
  );

  const pay = (confirm: Confirm) => {
    if (waitingRef.current !== null) return;
    void flight.run(async () => {
      setStatus(null);
      const refused = reading.ok ? topUpRefusal(reading.cents / 100) : reading.message;
      setShownError(refused);
      if (refused) return;
      if (isOffline()) return setStatus({ kind: 'failed', message: OFFLINE_MESSAGE });
      const input = { amount: reading.ok ? reading.cents / 100 : 0 };
      let answer;
      try {
        answer = await createIntent.mutateAsync(methodId === 'new' ? input : { ...input, paymentMethodId: methodId });
      } catch (e) {
        return setStatus({ kind: 'failed', message: isOffline() ? OFFLINE_MESSAGE : unanswered(e) ? UNREACHABLE_MESSAGE : errorText(e) });
      }
      setFigures({ subtotal: answer.subtotal, tax: answer.taxAmount, total: answer.totalAmount });
      let outcome: PaymentOutcome;
      try {
        outcome = paymentOutcome(await confirm(answer.clientSecret));
      } catch (e) {
        outcome = { kind: 'failed', message: errorText(e) };
      }
      if (outcome.kind === 'waiting') {
        wait(answer.paymentIntentId ?? answer.clientSecret.split('_secret')[0] ?? null);
        setStatus(outcome);
      } else finish(outcome);
    });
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
          inputMode="decimal"
          value={text}
          disabled={locked}
          aria-describedby="top-up-bounds"
          aria-invalid={shownError ? true : undefined}
          onChange={(e) => {
            setText(e.target.value);
            setFigures(null);
            setShownError(null);
          }}
        />
        <small id="top-up-bounds" className="muted">
          Dollars and cents, ${MIN_AMOUNT} to ${MAX_AMOUNT.toLocaleString('en-US')}
        </small>
      </div>
      {shownError ? (
        <p className="form-error" role="alert">
          {shownError}
        </p>
      ) : null}
      <dl className="estimate" aria-label="Estimate">
        <dt>Subtotal</dt>
        <dd>{shown ? formatDollars(shown.subtotal) : '—'}</dd>
        <dt>Tax (27%)</dt>
        <dd>{shown ? formatDollars(shown.tax) : '—'}</dd>
        <dt>Total</dt>
        <dd className="estimate-total">{shown ? formatDollars(shown.total) : '—'}</dd>
      </dl>
      <fieldset className="method-choice" disabled={locked}>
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
        <provider.CardPayment stripe={provider.stripe} paymentMethodId={methodId === 'new' ? null : methodId} total={shown?.total ?? null} locked={locked} pay={pay} />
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
