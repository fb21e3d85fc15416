// The stand-in in-process, with a user's way in: e-mail code sign-in and the batched RPC client.
import { WebSocket } from 'ws';
import { startBackend } from '../server.js';

export const SEED = 'newcomer@quellmoth.test';

// The stand-in's test controls at `base`: POST /__control/<name>, its error thrown.
export function controlOf(base) {
  return async (name, body = {}) => {
    const r = await fetch(`${base}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
    const out = await r.json();
    if (!r.ok) throw new Error(out.error);
    return out;
  };
}

export async function withBackend(fn) {
  // In-process, so it ends with the test's process; the bound only covers a test that hangs,
  // and sits above every test's own timeout (a 50 MB upload on a loaded machine took 50 s).
  const b = await startBackend({ lifetime: 300 });
  const base = `http://127.0.0.1:${b.port}`;
  const control = controlOf(base);
  const page = { 'content-type': 'application/json', origin: 'http://127.0.0.1:3001' };
  // Signs in as a user does: an e-mail code, read through the test control.
  const signIn = async (email) => {
    await fetch(`${base}/api/auth/email-otp/send-verification-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email, type: 'sign-in' }) });
    const { code } = await control('web.otp', { email });
    const r = await fetch(`${base}/api/auth/sign-in/email-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email, otp: code }) });
    return r.headers.get('set-auth-token');
  };
  const rpc = (token, tabId = 'tab-1') => {
    const headers = { authorization: `Bearer ${token}`, 'x-tab-id': tabId, 'content-type': 'application/json' };
    const unwrap = async (r) => {
      const [out] = await r.json();
      if (out.error) {
        const e = new Error(out.error.message);
        e.code = out.error.data.code;
        throw e;
      }
      return out.result.data;
    };
    return {
      query: async (path, input = {}) =>
        unwrap(await fetch(`${base}/trpc/cookie/${path}?batch=1&input=${encodeURIComponent(JSON.stringify({ 0: input }))}`, { headers })),
      mutate: async (path, input = {}) =>
        unwrap(await fetch(`${base}/trpc/cookie/${path}?batch=1`, { method: 'POST', headers, body: JSON.stringify({ 0: input }) })),
    };
  };
  try {
    await fn({ base, control, signIn, rpc, state: b.state, store: b.state.model.store });
  } finally {
    await b.close();
  }
}

// A WebSocket whose messages queue up for `next`; `closed` settles with the close code,
// `refused` with the status of a refused upgrade.
export function queuedSocket(url, headers = {}) {
  const ws = new WebSocket(url, { headers });
  const inbox = [];
  const wanted = [];
  ws.on('message', (d) => {
    const m = JSON.parse(String(d));
    const w = wanted.shift();
    if (w) w(m);
    else inbox.push(m);
  });
  const next = () => (inbox.length ? Promise.resolve(inbox.shift()) : new Promise((r) => wanted.push(r)));
  const closed = new Promise((r) => ws.on('close', (code) => r(code)));
  const refused = new Promise((r) => ws.on('unexpected-response', (_req, res) => r(res.statusCode)));
  const opened = new Promise((r) => ws.on('open', r));
  ws.on('error', () => {});
  const send = (type, payload) => ws.send(JSON.stringify({ type, payload }));
  return { ws, next, closed, refused, opened, send };
}

// A condition asked again until it holds; its value is returned, and a failure names `what`. A
// loaded two-core machine is the whole reason for the bound's length; the default still ends
// inside a stand-in's lifetime.
export async function until(check, what = 'the condition', ms = 20_000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await check();
    if (got) return got;
    if (Date.now() > end) throw new Error(`never: ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}
