// The backend's typed RPC answered in the test: one handler per procedure path, called with the
// call's input. A handler that throws `rpcError(...)` answers as the backend's error envelope;
// one that never settles keeps its screen loading. Unknown procedures answer NOT_FOUND.
import { vi } from 'vitest';

export class RpcFailure extends Error {
  constructor(
    readonly code: string,
    readonly httpStatus: number,
    message: string,
  ) {
    super(message);
  }
}

export const rpcError = (code: string, httpStatus: number, message = code) => new RpcFailure(code, httpStatus, message);

export type RpcHandlers = Record<string, (input: unknown) => unknown>;

export interface RpcCall {
  path: string;
  input: unknown;
}

export function stubRpc(handlers: RpcHandlers): { calls: RpcCall[] } {
  const calls: RpcCall[] = [];
  vi.stubGlobal('fetch', async (req: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(req instanceof Request ? req.url : String(req));
    const m = /\/trpc\/cookie\/(.+)$/.exec(url.pathname);
    if (!m) return new Response('not found', { status: 404 });
    const paths = decodeURIComponent(m[1]!).split(',');
    const raw = init?.method === 'POST' ? (init.body as string) : url.searchParams.get('input');
    const inputs = (raw ? JSON.parse(raw) : {}) as Record<string, unknown>;
    const results = await Promise.all(
      paths.map(async (path, i) => {
        calls.push({ path, input: inputs[i] });
        try {
          const handler = handlers[path];
          if (!handler) throw rpcError('NOT_FOUND', 404, `No procedure ${path}`);
          return { result: { data: await handler(inputs[i]) } };
        } catch (e) {
          const f = e instanceof RpcFailure ? e : rpcError('INTERNAL_SERVER_ERROR', 500, String(e));
          return { error: { message: f.message, code: -32000, data: { code: f.code, httpStatus: f.httpStatus, path } } };
        }
      }),
    );
    const failed = results.filter((r) => 'error' in r);
    const status = failed.length === 0 ? 200 : failed.length === results.length && results.length === 1 ? failed[0]!.error!.data.httpStatus : 207;
    return Response.json(results, { status });
  });
  return { calls };
}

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
