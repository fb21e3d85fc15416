// The web UI's typed RPC at "/trpc/cookie": a real tRPC 11 router with validated inputs over the
// in-memory model (model/), one namespace per file in rpc/. Every call is recorded with the
// headers that identify its tab and client, and a test can make the next request fail the way a
// proxy or the backend would (web.failNext) or a procedure fail or stall (model.fail, model.delay).
//
// Controls:
//   web.calls                 -> {calls: [{path, type, input, tabId, clientContext, bearer, error?}]}
//                                (error: the code of a refused call)
//   web.requests              -> {requests: [{method, url, urlLength}]}
//   web.failNext {kind}       -> the next RPC request answers: "html413", "html429",
//                                "html200" or "json500"
//   web.enrollTokens          -> {tokens: [{token, userId, email}]}
// Minted enrolment tokens are also offered to the CLI RPC channel, which redeems them.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { initTRPC } from '@trpc/server';
import { nodeHTTPRequestHandler } from '@trpc/server/adapters/node-http';
import { modelState } from '../model/index.js';
import { procedures } from '../rpc/_procedures.js';
import { corsHeaders, handlePreflight } from './web-cors.js';
import { sessionOf, webAuthState } from './web-auth.js';

const PREFIX = '/trpc/cookie';

function rpcState(state) {
  state.webRpc ??= {
    calls: [],
    requests: [],
    failNext: null,
    summary() {
      return { calls: this.calls.length, requests: this.requests.length };
    },
  };
  state.enrollTokens ??= new Map(); // token -> {userId, email, createdAt}; read by the CLI RPC
  return state.webRpc;
}

const RPC_DIR = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'rpc');

// One router from the namespace files in rpc/: "rpc/todo.js" is the "todo" namespace.
export async function buildAppRouter(state) {
  const t = initTRPC.context().create();
  const p = { ...procedures(t, rpcState(state), modelState(state)), state };
  const namespaces = {};
  for (const file of fs.readdirSync(RPC_DIR).filter((f) => f.endsWith('.js') && !f.startsWith('_')).sort()) {
    const mod = await import(pathToFileURL(path.join(RPC_DIR, file)).href);
    namespaces[file.slice(0, -3)] = mod.default(p);
  }
  return t.router(namespaces);
}

const FAILURES = {
  html413: [413, 'text/html', '<html><body><h1>413 Request Entity Too Large</h1></body></html>'],
  html429: [429, 'text/html', '<html><body><h1>429 Too Many Requests</h1></body></html>'],
  html200: [200, 'text/html; charset=utf-8', '<!doctype html><html><body>maintenance</body></html>'],
  json500: [500, 'application/json', JSON.stringify({ error: { message: 'boom', code: -32603, data: { code: 'INTERNAL_SERVER_ERROR', httpStatus: 500 } } })],
};

export async function attach(ctx) {
  const rpc = rpcState(ctx.state);
  const router = await buildAppRouter(ctx.state);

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
      createContext: async () => ({ req, auth: await sessionOf(ctx.state, req), authContext: () => webAuthState(ctx.state).auth.$context }),
    });
    return true;
  });
}
