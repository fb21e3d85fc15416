// The payment provider for a screen that takes a card: loading, ready, or failed with a retry.
import { useCallback, useEffect, useState } from 'react';
import { loadPaymentProvider, type PaymentProvider } from './provider';

export type ProviderState = { status: 'loading' } | { status: 'ready'; stripe: PaymentProvider } | { status: 'failed' };

export function usePaymentProvider(): ProviderState & { retry: () => void } {
  const [state, setState] = useState<ProviderState>({ status: 'loading' });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    setState({ status: 'loading' });
    loadPaymentProvider().then(
      (stripe) => live && setState({ status: 'ready', stripe }),
      () => live && setState({ status: 'failed' }),
    );
    return () => {
      live = false;
    };
  }, [attempt]);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { ...state, retry };
}
