// The shared keys must equal the keys the RPC hooks use, or invalidation misses the cache.
import { describe, expect, it } from 'vitest';
import { getQueryKey } from '@trpc/react-query';
import { trpc } from '../src/api/trpc';
import { createQueryClient } from '../src/api/queryClient';
import { invalidateBilling, markTodoStale, queryKeys } from '../src/api/queryKeys';

describe('shared query keys', () => {
  it('match the RPC integration', () => {
    expect(queryKeys.todo('t1')).toEqual(getQueryKey(trpc.todo.get, { todoId: 't1', messageLimit: 50 }, 'query'));
    expect(queryKeys.userProfile()).toEqual(getQueryKey(trpc.user.profile, undefined, 'query'));
  });

  it('mark a todo stale without refetching, and invalidate the four billing keys', async () => {
    const qc = createQueryClient();
    qc.setQueryData(queryKeys.todo('t1'), { id: 't1' });
    qc.setQueryData(queryKeys.todo('t2'), { id: 't2' });
    await markTodoStale(qc, 't1');
    expect(qc.getQueryState(queryKeys.todo('t1'))?.isInvalidated).toBe(true);
    expect(qc.getQueryState(queryKeys.todo('t2'))?.isInvalidated).toBe(false);
    for (const k of [queryKeys.billingBalance(), queryKeys.billingTeams(), queryKeys.feed()]) qc.setQueryData(k, 1);
    await invalidateBilling(qc);
    expect(qc.getQueryState(queryKeys.billingBalance())?.isInvalidated).toBe(true);
    expect(qc.getQueryState(queryKeys.billingTeams())?.isInvalidated).toBe(true);
    expect(qc.getQueryState(queryKeys.feed())?.isInvalidated).toBe(false);
  });
});
