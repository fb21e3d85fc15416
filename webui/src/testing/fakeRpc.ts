// A fetch that answers the RPC client's batched requests from per-procedure functions, for unit
// tests that need a backend without a server. A function that throws answers with an RPC error.
export type RpcAnswer = (input: unknown) => unknown | Promise<unknown>;

export interface FakeRpc {
  fetch: typeof fetch;
  calls: { path: string; input: unknown }[];
}

export function fakeRpcFetch(handlers: Record<string, RpcAnswer>): FakeRpc {
  const calls: FakeRpc['calls'] = [];
  const fetchFn = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = new URL(String(input instanceof Request ? input.url : input));
    const paths = decodeURIComponent(url.pathname.split('/').pop() ?? '').split(',');
    const inputs = (init?.body ? JSON.parse(String(init.body)) : JSON.parse(url.searchParams.get('input') ?? '{}')) as Record<string, unknown>;
    const out = await Promise.all(
      paths.map(async (path, i) => {
        calls.push({ path, input: inputs[String(i)] });
        const handler = handlers[path];
        try {
          if (!handler) throw Object.assign(new Error(`No procedure ${path}`), { httpStatus: 404, code: 'NOT_FOUND' });
          return { result: { data: (await handler(inputs[String(i)])) ?? null } };
        } catch (e) {
          const err = e as Error & { httpStatus?: number; code?: string };
          return { error: { message: err.message, code: -32603, data: { code: err.code ?? 'INTERNAL_SERVER_ERROR', httpStatus: err.httpStatus ?? 500 } } };
        }
      }),
    );
    const failed = out.find((o) => 'error' in o) as { error: { data: { httpStatus: number } } } | undefined;
    return new Response(JSON.stringify(out), { status: failed ? failed.error.data.httpStatus : 200, headers: { 'content-type': 'application/json' } });
  };
  return { fetch: fetchFn as typeof fetch, calls };
}
