// One run at a time for an action that spends or redeems: a second click, a second Enter or a
// click that lands before the page re-rendered is dropped while the first run is unsettled. The
// guard is a ref, so it holds within one event loop turn, before any state reaches the screen.
import { useCallback, useRef, useState } from 'react';

export function useSingleFlight(): { pending: boolean; run: <T>(work: () => Promise<T>) => Promise<T | undefined> } {
  const busy = useRef(false);
  const [pending, setPending] = useState(false);
  const run = useCallback(async <T,>(work: () => Promise<T>): Promise<T | undefined> => {
    if (busy.current) return undefined;
    busy.current = true;
    setPending(true);
    try {
      return await work();
    } finally {
      busy.current = false;
      setPending(false);
    }
  }, []);
  return { pending, run };
}
