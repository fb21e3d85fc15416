import { describe, expect, it } from 'vitest';
import { createQueryClient, retryDelay, shouldRetryQuery } from './queryClient';

const rpcError = (message: string, code: string, httpStatus: number) => Object.assign(new Error(message), { data: { code, httpStatus } });

describe('query retry rule', () => {
  it.each<[string, unknown, boolean]>([
    ['a server error', rpcError('boom', 'INTERNAL_SERVER_ERROR', 500), true],
    ['NOT_FOUND', rpcError('gone', 'NOT_FOUND', 404), false],
    ['401', rpcError('no', 'UNAUTHORIZED', 401), false],
    ['403', rpcError('no', 'FORBIDDEN', 403), false],
    ['404 with another code', rpcError('x', 'BAD_REQUEST', 404), false],
    ['429', rpcError('slow', 'TOO_MANY_REQUESTS', 429), false],
    ['a "not found" message', new Error('Project Not Found'), false],
    ['a network failure', new TypeError('Failed to fetch'), true],
    ['a thrown string', 'weird', true],
  ])('%s retries: %s', (_name, error, retries) => {
    expect(shouldRetryQuery(0, error)).toBe(retries);
  });

  it('waits 1 s, 2 s, 4 s and never more than 30 s', () => {
    expect([0, 1, 2, 10].map(retryDelay)).toEqual([1000, 2000, 4000, 30_000]);
  });

  it.each([
    [500, 4],
    [403, 1],
  ])('a query failing with %i is tried %i times in all', async (status, tries) => {
    const qc = createQueryClient();
    qc.setDefaultOptions({ queries: { ...qc.getDefaultOptions().queries, retryDelay: 0 } });
    let n = 0;
    await qc
      .fetchQuery({
        queryKey: ['x', status],
        queryFn: () => {
          n++;
          throw rpcError('fail', 'X', status);
        },
        retry: qc.getDefaultOptions().queries!.retry,
      })
      .catch(() => undefined);
    expect(n).toBe(tries);
  });
});
