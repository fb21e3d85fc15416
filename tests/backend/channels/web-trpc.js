// The web UI's typed RPC at "/trpc/cookie": a real tRPC 11 router with validated inputs. Every
// call is recorded with the headers that identify its tab and client, and a test can make the
// next request fail the way a proxy or the backend would.
//
// Controls:
//   web.calls                 -> {calls: [{path, type, input, tabId, clientContext, bearer}]}
//   web.requests              -> {requests: [{method, url, urlLength}]}
//   web.failNext {kind}       -> the next RPC request answers: "html413", "html429",
//                                "html200" or "json500"
//   web.enrollTokens          -> {tokens: [{token, userId, email}]}
// Minted enrolment tokens are also offered to the CLI RPC channel, which redeems them.
import crypto from 'node:crypto';
import { initTRPC, TRPCError } from '@trpc/server';
import { nodeHTTPRequestHandler } from '@trpc/server/adapters/node-http';
import { z } from 'zod';
import { corsHeaders, handlePreflight } from './web-cors.js';
import { sessionOf } from './web-auth.js';

const PREFIX = '/trpc/cookie';
const ENROLL_TTL_MS = 5 * 60 * 1000;

function rpcState(state) {
  state.webRpc ??= {
    calls: [],
    requests: [],
    failNext: null,
    settings: new Map(), // userId -> settings
    summary() {
      return { calls: this.calls.length, requests: this.requests.length };
    },
  };
  state.enrollTokens ??= new Map(); // token -> {userId, email, createdAt}; read by the CLI RPC
  return state.webRpc;
}

function buildRouter(ctxState) {
  const rpc = rpcState(ctxState);
  const t = initTRPC.context().create();
  const recorded = t.middleware(async ({ ctx, path, type, getRawInput, next }) => {
    const h = ctx.req.headers;
    rpc.calls.push({
      path,
      type,
      input: await getRawInput().catch(() => undefined),
      tabId: h['x-tab-id'] ?? null,
      clientContext: h['x-client-context'] ?? null,
      bearer: /^Bearer /.test(h.authorization || ''),
    });
    return next();
  });
  const open = t.procedure.use(recorded);
  const signedIn = open.use(({ ctx, next }) => {
    if (!ctx.auth) throw new TRPCError({ code: 'UNAUTHORIZED', message: 'Not signed in' });
    return next({ ctx: { ...ctx, auth: ctx.auth } });
  });
  const registered = signedIn.use(({ ctx, next }) => {
    if (ctx.auth.user.isAnonymous) throw new TRPCError({ code: 'FORBIDDEN', message: 'Sign in with an account' });
    return next();
  });
  const empty = z.object({}).strict().optional();

  return t.router({
    enroll: t.router({
      mint: registered.input(empty).mutation(({ ctx }) => {
        const token = `enr_${crypto.randomBytes(24).toString('base64url')}`;
        ctxState.enrollTokens.set(token, { userId: ctx.auth.user.id, email: ctx.auth.user.email, createdAt: Date.now() });
        // The bridge agent redeems it over the CLI RPC ("login --token").
        ctxState.cli?.tokens?.set(token, { expires: Date.now() + ENROLL_TTL_MS, used: false });
        return { token };
      }),
    }),
    user: t.router({
      profile: signedIn.input(empty).query(({ ctx }) => ({
        user: { ...ctx.auth.user, lastProjectId: null, projectIdToAgentId: {} },
        settings: rpc.settings.get(ctx.auth.user.id) ?? {},
      })),
    }),
    settings: t.router({
      getUserSettings: signedIn.input(empty).query(({ ctx }) => rpc.settings.get(ctx.auth.user.id) ?? {}),
      updateUserSettings: signedIn
        .input(z.object({ settings: z.record(z.string(), z.unknown()) }))
        .mutation(({ ctx, input }) => {
          const merged = { ...(rpc.settings.get(ctx.auth.user.id) ?? {}), ...input.settings };
          rpc.settings.set(ctx.auth.user.id, merged);
          return merged;
        }),
    }),
    todo: t.router({
      get: signedIn
        .input(z.object({ todoId: z.string().min(1), messageLimit: z.number().int().positive().optional() }))
        .query(({ input }) => {
          if (input.todoId.startsWith('missing')) throw new TRPCError({ code: 'NOT_FOUND', message: 'Todo not found' });
          return { id: input.todoId, messages: [] };
        }),
    }),
  });
}

const FAILURES = {
  html413: [413, 'text/html', '<html><body><h1>413 Request Entity Too Large</h1></body></html>'],
  html429: [429, 'text/html', '<html><body><h1>429 Too Many Requests</h1></body></html>'],
  html200: [200, 'text/html; charset=utf-8', '<!doctype html><html><body>maintenance</body></html>'],
  json500: [500, 'application/json', JSON.stringify({ error: { message: 'boom', code: -32603, data: { code: 'INTERNAL_SERVER_ERROR', httpStatus: 500 } } })],
};

export function attach(ctx) {
  const rpc = rpcState(ctx.state);
  const router = buildRouter(ctx.state);

  ctx.control('web.calls', () => ({ calls: rpc.calls }));
  ctx.control('web.requests', () => ({ requests: rpc.requests }));
  ctx.control('web.reset', () => {
    rpc.calls.length = 0;
    rpc.requests.length = 0;
    rpc.failNext = null;
    return { ok: true };
  });
  ctx.control('web.failNext', ({ kind }) => {
    if (!FAILURES[kind]) throw new Error(`unknown failure ${kind}`);
    rpc.failNext = kind;
    return { ok: true };
  });
  ctx.control('web.enrollTokens', () => ({
    tokens: [...ctx.state.enrollTokens].map(([token, v]) => ({ token, ...v })),
  }));

  ctx.route(async (req, res, url) => {
    if (url.pathname !== PREFIX && !url.pathname.startsWith(`${PREFIX}/`)) return false;
    if (handlePreflight(req, res)) return true;
    for (const [k, v] of Object.entries(corsHeaders(req))) res.setHeader(k, v);
    rpc.requests.push({ method: req.method, url: req.url, urlLength: req.url.length });
    if (rpc.failNext) {
      const [status, type, body] = FAILURES[rpc.failNext];
      rpc.failNext = null;
      req.resume();
      res.writeHead(status, { 'content-type': type });
      res.end(body);
      return true;
    }
    await nodeHTTPRequestHandler({
      router,
      req,
      res,
      path: url.pathname.slice(PREFIX.length + 1),
      createContext: async () => ({ req, auth: await sessionOf(ctx.state, req) }),
    });
    return true;
  });
}
