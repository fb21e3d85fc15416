// Typed RPC to the backend: queries as GET, mutations as POST, each batched per tick and split
// so that no URL passes 6,000 characters.
import { createTRPCClient, httpBatchLink, splitLink, type TRPCLink } from '@trpc/client';
import { createTRPCOptionsProxy } from '@trpc/tanstack-react-query';
import type { AppRouter } from './router';
import { settings } from './settings';
import { getTabId } from './tabId';
import { clientContextHeader } from './clientContext';
import { bearerHeader } from './bearer';
import { envelope, screenResponse } from './screenResponse';
import { queryClient } from './queryClient';
import { reportUnauthorized } from './unauthorized';
import { isUnansweredFetch, serviceReachability } from './reachability';

export const MAX_URL_LENGTH = 6000;
// How long a query waits for the backend's answer. A backend that takes connections and never
// answers would otherwise hold the screens that wait for it (start-up among them) for good.
// Mutations are not bounded here: some run as long as the work they start (a command on a
// machine, an upload).
export const QUERY_LIMIT_MS = 30_000;

// The answer to a query the backend left unanswered: an error envelope like the server's, so
// the cache's retry rule and the screens treat it as any other failure.
export function unansweredQuery(address: string, limitMs: number): Response {
  return envelope(`The server at ${address} did not answer within ${Math.ceil(limitMs / 1000)}\u00a0s.`, 'TIMEOUT', -32603, 504);
}

export function requestHeaders(): Record<string, string> {
  const headers: Record<string, string> = {};
  if (typeof window !== 'undefined') headers['x-tab-id'] = getTabId();
  headers['x-client-context'] = clientContextHeader();
  Object.assign(headers, bearerHeader());
  return headers;
}

export interface RpcOptions {
  url?: string;
  headers?: () => Record<string, string>;
  fetch?: typeof fetch;
  queryLimitMs?: number;
}

export function rpcLinks(opts: RpcOptions = {}): TRPCLink<AppRouter>[] {
  const baseFetch = opts.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const limitMs = opts.queryLimitMs ?? QUERY_LIMIT_MS;
  const screenedFetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const isQuery = (init?.method ?? 'GET').toUpperCase() === 'GET';
    const limit = isQuery ? AbortSignal.timeout(limitMs) : null;
    const signal = limit ? (init?.signal ? AbortSignal.any([init.signal, limit]) : limit) : init?.signal;
    let res: Response;
    try {
      res = await baseFetch(input, { ...init, credentials: 'include', signal });
    } catch (e) {
      // The caller's own abort stays an abort; only the bound becomes the server's silence.
      if (limit?.aborted && !init?.signal?.aborted) return unansweredQuery(new URL(String(input instanceof Request ? input.url : input)).origin, limitMs);
      if (!init?.signal?.aborted && isUnansweredFetch(e)) serviceReachability().unanswered();
      throw e;
    }
    serviceReachability().answered();
    if (res.status === 401) reportUnauthorized();
    return screenResponse(res, init?.body);
  };
  const common = {
    url: opts.url ?? `${settings().BASE_URL_HTTP}/trpc/cookie`,
    maxURLLength: MAX_URL_LENGTH,
    headers: opts.headers ?? requestHeaders,
    fetch: screenedFetch as typeof fetch,
  };
  return [
    splitLink({
      condition: (op) => op.type === 'query',
      true: httpBatchLink<AppRouter>(common),
      false: httpBatchLink<AppRouter>(common),
    }),
  ];
}

export function createRpcClient(opts: RpcOptions = {}) {
  return createTRPCClient<AppRouter>({ links: rpcLinks(opts) });
}

let plain: ReturnType<typeof createRpcClient> | null = null;
// The plain client: stores and services call `.query` / `.mutate`.
export function rpc(): ReturnType<typeof createRpcClient> {
  plain ??= createRpcClient();
  return plain;
}

// Query and mutation options for every procedure, keyed by the integration itself:
// `trpc.todo.get.queryOptions({ todoId })` in a loader and in a component is one cache entry, and
// `trpc.todo.get.queryKey(...)` / `.pathKey()` invalidate it. The client is read on each call, so
// nothing is created before the start-up has fixed the API base.
export const trpc = createTRPCOptionsProxy<AppRouter>({
  get client() {
    return rpc();
  },
  queryClient,
});
