// Typed RPC to the backend: queries as GET, mutations as POST, each batched per tick and split
// so that no URL passes 6,000 characters.
import { createTRPCClient, httpBatchLink, splitLink, type TRPCLink } from '@trpc/client';
import { createTRPCOptionsProxy } from '@trpc/tanstack-react-query';
import type { AppRouter } from './router';
import { settings } from './settings';
import { getTabId } from './tabId';
import { clientContextHeader } from './clientContext';
import { bearerHeader } from './bearer';
import { screenResponse } from './screenResponse';
import { queryClient } from './queryClient';
import { reportUnauthorized } from './unauthorized';

export const MAX_URL_LENGTH = 6000;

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
}

export function rpcLinks(opts: RpcOptions = {}): TRPCLink<AppRouter>[] {
  const baseFetch = opts.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const screenedFetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const res = await baseFetch(input, { ...init, credentials: 'include' });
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
