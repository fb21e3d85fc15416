// A cached record changed at once and put back when the backend refuses: the list of agents, or
// the global defaults. The failure shows the "Error" toast with the operation's text.
import type { MutationKey, QueryClient, QueryKey } from '@tanstack/react-query';
import { showError } from '../../../components/ui/toast';
import { optimisticCache, type CacheSnapshot } from '../../../lib/api/optimistic';
import { createLogger } from '../../../lib/logger';

const log = createLogger('agents');

export function optimistic<T>(qc: QueryClient, key: QueryKey, failure: string) {
  const cache = optimisticCache<T>(qc, key);
  return {
    apply: (change: (old: T | undefined) => T | undefined): { before: CacheSnapshot } => ({ before: cache.apply(change) }),
    restore(e: unknown, context: { before: CacheSnapshot } | undefined) {
      log.error(`${failure}:`, e);
      cache.restore(context?.before);
      showError('Error', failure);
    },
  };
}

// The saves of one kind still on their way, other than `self`. Such saves run one at a time
// (one mutation scope), so these were made after `self`: its answer, laid under them, must not
// take back what the user changed meanwhile.
export function laterSaves<V>(qc: QueryClient, mutationKey: MutationKey, self: V): V[] {
  return qc
    .getMutationCache()
    .findAll({ mutationKey, status: 'pending' })
    .map((m) => m.state.variables as V)
    .filter((v) => v !== self);
}
