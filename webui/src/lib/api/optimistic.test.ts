// The cache side of a change shown at once: a late answer does not overwrite it, changes in a row
// build on each other, and a refusal puts back every entry under the key.
import { describe, expect, it } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import { optimisticCache } from './optimistic';

const client = () => new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });

describe('optimisticCache', () => {
  it('keeps the change when an answer sent before it arrives', async () => {
    const qc = client();
    qc.setQueryData(['list'], ['old']);
    let answer!: (v: string[]) => void;
    const late = qc.fetchQuery({ queryKey: ['list'], queryFn: () => new Promise<string[]>((r) => (answer = r)), staleTime: 0 });
    optimisticCache<string[]>(qc, ['list']).apply((old) => [...(old ?? []), 'new']);
    answer(['stale']);
    await late;
    expect(qc.getQueryData(['list'])).toEqual(['old', 'new']);
  });

  it('builds a second change on the first, and a refusal of the first puts back what was there', () => {
    const qc = client();
    qc.setQueryData(['items', { page: 1 }], [1]);
    qc.setQueryData(['items', { page: 2 }], [2]);
    const cache = optimisticCache<number[]>(qc, ['items']);
    const first = cache.apply((old) => old?.map((n) => n * 10));
    cache.apply((old) => old?.map((n) => n + 1));
    expect([qc.getQueryData(['items', { page: 1 }]), qc.getQueryData(['items', { page: 2 }])]).toEqual([[11], [21]]);
    cache.restore(first);
    expect([qc.getQueryData(['items', { page: 1 }]), qc.getQueryData(['items', { page: 2 }])]).toEqual([[1], [2]]);
  });
});
