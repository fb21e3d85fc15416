// The RPC client for code on the sign-in screen's path: the client's library is loaded at the
// first call, so a newcomer's start evaluates none of it.
import type { rpc as Rpc } from './trpc';
import type { TRPCQueryKey } from '@trpc/tanstack-react-query';

export async function lazyRpc(): Promise<ReturnType<typeof Rpc>> {
  return (await import('./trpc')).rpc();
}

// The cache key the RPC integration gives a query of `path` with `input`
// (`trpc.<path>.queryKey(input)`), without loading the integration.
export function rpcQueryKey(path: string, input: unknown): TRPCQueryKey {
  return [path.split('.'), { input, type: 'query' }];
}
