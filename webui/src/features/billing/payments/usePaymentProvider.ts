// The payment provider for a screen that takes a card, with the card form's code: loading, ready,
// or failed with a retry. Either one missing is the same failure to the user.
import { useCallback, useEffect, useState } from 'react';
import { loadCardForm, type CardForm } from './cardForm';
import { loadPaymentProvider, type PaymentProvider } from './provider';

export type ProviderState = { status: 'loading' } | { status: 'ready'; stripe: PaymentProvider; CardPayment: CardForm } | { status: 'failed' };

export function usePaymentProvider(): ProviderState & { retry: () => void } {
  const [state, setState] = useState<ProviderState>({ status: 'loading' });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    setState({ status: 'loading' });
    Promise.all([loadPaymentProvider(), loadCardForm()]).then(
      ([stripe, CardPayment]) => live && setState({ status: 'ready', stripe, CardPayment }),
      () => live && setState({ status: 'failed' }),
    );
    return () => {
      live = false;
    };
  }, [attempt]);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { ...state, retry };
}
