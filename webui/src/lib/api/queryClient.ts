// The page's one query cache, shared by both RPC integrations.
import { MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';
import { isUnauthorizedError, reportUnauthorized } from './unauthorized';

interface ErrorLike {
  message?: unknown;
  data?: { code?: unknown; httpStatus?: unknown } | null;
}

const NO_RETRY_STATUS = new Set([404, 401, 403, 429]);

export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  const e = (error ?? {}) as ErrorLike;
  if (e.data?.code === 'NOT_FOUND') return false;
  if (typeof e.data?.httpStatus === 'number' && NO_RETRY_STATUS.has(e.data.httpStatus)) return false;
  if (typeof e.message === 'string' && /not found/i.test(e.message)) return false;
  return failureCount < 3;
}

export function retryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** attempt, 30_000);
}

export function createQueryClient(): QueryClient {
  // A batch that mixes refused and answered calls comes back as one multi-status reply, so a
  // refused session is also noticed call by call.
  const onError = (e: unknown) => {
    if (isUnauthorizedError(e)) reportUnauthorized();
  };
  return new QueryClient({
    queryCache: new QueryCache({ onError }),
    mutationCache: new MutationCache({ onError }),
    defaultOptions: {
      queries: {
        staleTime: 5 * 60_000,
        gcTime: 30 * 60_000,
        retry: shouldRetryQuery,
        retryDelay,
      },
      mutations: { retry: false },
    },
  });
}

let instance: QueryClient | null = null;
export function queryClient(): QueryClient {
  instance ??= createQueryClient();
  return instance;
}
