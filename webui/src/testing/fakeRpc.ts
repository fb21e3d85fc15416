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
