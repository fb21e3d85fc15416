// @vitest-environment node
// The RPC client against the stand-in backend's real tRPC server.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { TRPCClientError } from '@trpc/client';
import { startStandIn, type StandIn } from '../../testing/standin';
import { createRpcClient } from './trpc';

let standIn: StandIn;
let base = '';
let bearer = '';
const control = <T = unknown>(name: string, body: unknown = {}) => standIn.control<T>(name, body);

beforeAll(async () => {
  standIn = await startStandIn();
  base = standIn.base;
  bearer = await standIn.signIn('rpc@example.com');
});
afterAll(async () => standIn?.close());
beforeEach(async () => {
  await control('web.reset');
});

function client(queryLimitMs?: number) {
  return createRpcClient({
    url: `${base}/trpc/cookie`,
    queryLimitMs,
    headers: () => ({ 'x-tab-id': 'tab-1', 'x-client-context': '{"client":"web"}', Authorization: `Bearer ${bearer}` }),
  });
}

async function failure(p: Promise<unknown>) {
  const e = await p.then(
    () => null,
    (err: unknown) => err,
  );
  expect(e).toBeInstanceOf(TRPCClientError);
  const err = e as { message: string; data?: { code: string; httpStatus: number } };
  return { message: err.message, code: err.data?.code, httpStatus: err.data?.httpStatus };
}

describe('RPC client against the stand-in', () => {
  it('gives up on a query the backend leaves unanswered, naming the address, and waits for a mutation', async () => {
    await control('model.delay', { path: 'user.profile', ms: 20_000 });
    await control('model.delay', { path: 'todo.reportAiOutput', ms: 1_000 });
    try {
      const c = client(300);
      expect(await failure(c.user.profile.query({}))).toEqual({ message: `The server at ${new URL(base).origin} did not answer within 1\u00a0s.`, code: 'TIMEOUT', httpStatus: 504 });
      // A mutation runs as long as its work: the bound is the queries' alone.
      await expect(c.todo.reportAiOutput.mutate({ details: 'slow but answered' })).resolves.toEqual({ ok: true });
    } finally {
      await control('model.clearFaults');
    }
  });

  it('batches queries of one tick as one GET and records the identity headers', async () => {
    const c = client();
    const [a, b] = await Promise.all([c.todo.searchUnified.query({ query: 'x' }), c.user.profile.query({})]);
    expect(a).toEqual({ todos: [], hits: [], warnings: [] });
    expect(b.user.email).toBe('rpc@example.com');
    const { requests } = await control<{ requests: { method: string; url: string }[] }>('web.requests');
    expect(requests).toHaveLength(1);
    expect(requests[0]!.url).toMatch(/^\/trpc\/cookie\/todo\.searchUnified,user\.profile\?batch=1&input=/);
    const { calls } = await control<{ calls: { tabId: string; clientContext: string; bearer: boolean }[] }>('web.calls');
    expect(calls.map((x) => [x.tabId, x.clientContext, x.bearer])).toEqual([
      ['tab-1', '{"client":"web"}', true],
      ['tab-1', '{"client":"web"}', true],
    ]);
  });

  it('splits a batch whose URL would pass 6,000 characters, and fails a call that alone does', async () => {
    const c = client();
    const ids = ['a', 'b', 'c'].map((x) => x.repeat(2500));
    await Promise.all(ids.map((query) => c.todo.searchUnified.query({ query })));
    const { requests } = await control<{ requests: { urlLength: number }[] }>('web.requests');
    expect(requests.length).toBeGreaterThan(1);
    for (const r of requests) expect(r.urlLength).toBeLessThanOrEqual(6000);
    await expect(c.todo.searchUnified.query({ query: 'z'.repeat(7000) })).rejects.toThrow('Input is too big for a single dispatch');
  });

  it.each([
    ['html413', 'PAYLOAD_TOO_LARGE', 413, /^Your message is too large to send \(sent 0\.0 MB, limit 50\.0 MB\)/],
    ['html429', 'TOO_MANY_REQUESTS', 429, /^Too many requests/],
    ['html200', 'INTERNAL_SERVER_ERROR', 502, /^The server returned an invalid response\. Please try again\.$/],
    ['json500', 'INTERNAL_SERVER_ERROR', 500, /^boom$/],
  ])('an injected %s reaches the caller as %s / %i', async (kind, code, status, message) => {
    await control('web.failNext', { kind });
    const out = await failure(client().enroll.mint.mutate({}));
    expect(out.code).toBe(code);
    expect(out.httpStatus).toBe(status);
    expect(out.message).toMatch(message);
  });

  it('validates inputs and refuses a call without a session', async () => {
    const c = client();
    expect((await failure(c.todo.get.query({ todoId: '' }))).code).toBe('BAD_REQUEST');
    const anon = createRpcClient({ url: `${base}/trpc/cookie`, headers: () => ({}) });
    expect((await failure(anon.enroll.mint.mutate({}))).code).toBe('UNAUTHORIZED');
    const { token } = await c.enroll.mint.mutate({});
    expect(token).toMatch(/^enr_/);
  });
});
