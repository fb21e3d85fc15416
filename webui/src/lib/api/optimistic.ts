// A change the page shows before the backend has answered: the cached entries under a key are
// patched at once, put back as they were when the call fails, and fetched again after.
import type { QueryClient, QueryKey } from '@tanstack/react-query';

// What the entries held before the change, to put back.
export type CacheSnapshot = ReadonlyArray<readonly [QueryKey, unknown]>;

export function optimisticCache<T>(qc: QueryClient, key: QueryKey) {
  return {
    // At once, not after the cancellation settles: a second change right after this one must
    // start from this one's result. Cancelling still matters: an answer already on its way
    // would overwrite the change with what the backend held before it.
    apply(change: (old: T | undefined) => T | undefined): CacheSnapshot {
      void qc.cancelQueries({ queryKey: key });
      const before = qc.getQueriesData<T>({ queryKey: key });
      qc.setQueriesData<T>({ queryKey: key }, change);
      return before;
    },
    restore(before: CacheSnapshot | undefined): void {
      for (const [k, v] of before ?? []) qc.setQueryData(k, v);
    },
    refetch: () => qc.invalidateQueries({ queryKey: key }),
  };
}
