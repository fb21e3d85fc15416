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

// Answers one batched request: `procedures` is the batch's comma-joined path segment.
async function answerBatch(handlers: Record<string, RpcAnswer>, calls: RpcCall[], procedures: string, url: URL, init?: RequestInit): Promise<Response> {
  const paths = decodeURIComponent(procedures).split(',');
  const raw = init?.body ? String(init.body) : url.searchParams.get('input');
  const inputs = (raw ? JSON.parse(raw) : {}) as Record<string, unknown>;
  const results = await Promise.all(
    paths.map(async (path, i) => {
      calls.push({ path, input: inputs[i] });
      try {
        const handler = handlers[path];
        if (!handler) throw rpcError('NOT_FOUND', 404, `No procedure ${path}`);
        return { result: { data: (await handler(inputs[i])) ?? null } };
      } catch (e) {
        const err = e as Error & { httpStatus?: number; code?: string };
        const f = e instanceof RpcFailure ? e : rpcError(err.code ?? 'INTERNAL_SERVER_ERROR', err.httpStatus ?? 500, err.message ?? String(e));
        return { error: { message: f.message, code: -32000, data: { code: f.code, httpStatus: f.httpStatus, path } } };
      }
    }),
  );
  const failed = results.filter((r) => 'error' in r);
  const status = failed.length === 0 ? 200 : failed.length === results.length && results.length === 1 ? failed[0]!.error!.data.httpStatus : 207;
  return Response.json(results, { status });
}

const requestUrl = (req: RequestInfo | URL) => new URL(req instanceof Request ? req.url : String(req));

// Replaces the page's fetch: the RPC client's requests are answered, anything else is a 404.
export function stubRpc(handlers: RpcHandlers): { calls: RpcCall[] } {
  const calls: RpcCall[] = [];
  vi.stubGlobal('fetch', async (req: RequestInfo | URL, init?: RequestInit) => {
    const url = requestUrl(req);
    const m = /\/trpc\/cookie\/(.+)$/.exec(url.pathname);
    return m ? answerBatch(handlers, calls, m[1]!, url, init) : new Response('not found', { status: 404 });
  });
  return { calls };
}

// A fetch for an RPC client of the test's own: every request is a batch of procedures.
export type RpcAnswer = (input: unknown) => unknown | Promise<unknown>;

export interface FakeRpc {
  fetch: typeof fetch;
  calls: RpcCall[];
}

export function fakeRpcFetch(handlers: Record<string, RpcAnswer>): FakeRpc {
  const calls: RpcCall[] = [];
  const fetchFn = async (req: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = requestUrl(req);
    return answerBatch(handlers, calls, url.pathname.split('/').pop() ?? '', url, init);
  };
  return { fetch: fetchFn as typeof fetch, calls };
}
