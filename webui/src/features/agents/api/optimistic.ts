// A cached record changed at once and put back when the backend refuses: the list of agents, or
// the global defaults. The failure shows the "Error" toast with the operation's text.
import type { QueryClient, QueryKey } from '@tanstack/react-query';
import { showError } from '../../../components/ui/toast';
import { createLogger } from '../../../lib/logger';

const log = createLogger('agents');

export function optimistic<T>(qc: QueryClient, key: QueryKey, failure: string) {
  return {
    // At once, not after the cancellation settles: a second change right after this one must
    // start from this one's result.
    apply(change: (old: T | undefined) => T | undefined): { before: T | undefined } {
      void qc.cancelQueries({ queryKey: key });
      const before = qc.getQueryData<T>(key);
      qc.setQueryData<T>(key, change(before));
      return { before };
    },
    restore(e: unknown, context: { before: T | undefined } | undefined) {
      log.error(`${failure}:`, e);
      if (context) qc.setQueryData<T>(key, context.before);
      showError('Error', failure);
    },
  };
}
