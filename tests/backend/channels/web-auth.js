// The web UI's sign-in endpoints: Better Auth's own server under "/api/auth" (the client's
// version, an in-memory database, the client's plugins plus bearer), so session cookies, bearer
// tokens, e-mail codes, guest sessions and one-time tokens behave as the service's do; and the
// service's desktop sign-in through the system browser under "/desktop-auth/".
//
// Controls:
//   web.otp {email}                 -> {code}: the last code sent to that address
//   web.oneTimeToken {email}        -> {token}: a one-time token for a fresh session of that user
//                                      (signs them up)
//   web.completeDesktopAuth {nonce, email} -> completes a pending desktop sign-in
//   web.desktopNonces               -> {nonces}
//   web.sessions                    -> {count, users}
//   web.revoke {email}              -> {revoked}: ends every session of that user at once, as
//                                      signing out everywhere or an administrator does
//   web.expire {email, inMs?}       -> {expiring}: that user's sessions expire in inMs (0) ms, as
//                                      an unused session does at the end of its lifetime
//   web.fail {path, status?, times?} -> the next requests to "/api/auth" + path (e.g.
//                                      "/update-user"), or to a path of the desktop sign-in
//                                      ("/desktop-auth/init"), answer status (500) with {message}
import crypto from 'node:crypto';
import { betterAuth } from 'better-auth';
import { memoryAdapter } from 'better-auth/adapters/memory';
import { fromNodeHeaders, toNodeHandler } from 'better-auth/node';
import { anonymous, bearer, deviceAuthorization, emailOTP, oneTimeToken } from 'better-auth/plugins';
import { corsHeaders, handlePreflight } from './web-cors.js';

const AUTH_PREFIX = '/api/auth/';
const DESKTOP_PREFIX = '/desktop-auth/';

// Loopback pages (a dev server, the end-to-end harness) and the desktop application's origin.
export const TRUSTED_ORIGINS = ['http://127.0.0.1:*', 'http://localhost:*', 'qmapp://localhost'];

const random = (n = 24) => crypto.randomBytes(n).toString('base64url');

function createAuth(codes) {
  return betterAuth({
    // The stand-in listens on whatever port it was given; the origin comes from each request.
    baseURL: { allowedHosts: ['127.0.0.1:*', 'localhost:*'], protocol: 'http' },
    secret: 'quellmoth-standin-secret-not-for-production-use',
    database: memoryAdapter({ user: [], session: [], account: [], verification: [], deviceCode: [] }),
    trustedOrigins: TRUSTED_ORIGINS,
    plugins: [
      emailOTP({
        async sendVerificationOTP({ email, otp }) {
          codes.set(email.toLowerCase(), otp);
        },
      }),
      anonymous(),
      oneTimeToken(),
      deviceAuthorization(),
      bearer(),
    ],
    // Tests sign in many times from one address within seconds.
    rateLimit: { enabled: false },
    telemetry: { enabled: false },
    logger: { disabled: !process.env.STANDIN_VERBOSE },
  });
}

export function webAuthState(state) {
  if (!state.webAuth) {
    const codes = new Map(); // email -> last code sent
    state.webAuth = {
      codes,
      auth: createAuth(codes),
      desktop: new Map(), // nonce -> {secret, token|null}
      faults: [], // {path, status, times}
      summary() {
        return { desktopPending: this.desktop.size };
      },
    };
  }
  return state.webAuth;
}

// The session of a request, as the service reads it: the session cookie or a bearer token.
export async function sessionOf(state, req) {
  const { auth } = webAuthState(state);
  return (await auth.api.getSession({ headers: fromNodeHeaders(req.headers) })) ?? null;
}

// The session of a WebSocket upgrade: a page's socket cannot set headers, so its bearer token may
// come as the "token" query parameter instead.
export function socketSessionOf(state, req, url) {
  const token = url.searchParams.get('token');
  return sessionOf(state, { headers: token ? { ...req.headers, authorization: `Bearer ${token}` } : req.headers });
}

// A new session for `email` (the user is created on first use) and a one-time token for it, as
// the service's web front end hands its session to another client.
async function oneTimeTokenFor(auth, email, host) {
  const ctx = await auth.$context;
  const address = email.toLowerCase();
  const user =
    (await ctx.internalAdapter.findUserByEmail(address))?.user ??
    (await ctx.internalAdapter.createUser({ email: address, name: address.split('@')[0], emailVerified: true }));
  const session = await ctx.internalAdapter.createSession(user.id);
  const headers = new Headers({ host, authorization: `Bearer ${session.token}` });
  const { token } = await auth.api.generateOneTimeToken({ headers });
  return token;
}

export function attach(ctx) {
  const web = webAuthState(ctx.state);
  const host = () => `127.0.0.1:${ctx.ports?.port ?? 0}`;
  const handler = toNodeHandler(web.auth);

  ctx.control('web.otp', ({ email }) => ({ code: web.codes.get(String(email).toLowerCase()) ?? null }));
  ctx.control('web.oneTimeToken', async ({ email }) => ({ token: await oneTimeTokenFor(web.auth, email, host()) }));
  ctx.control('web.completeDesktopAuth', async ({ nonce, email }) => {
    const pending = web.desktop.get(nonce);
    if (!pending) throw new Error(`no desktop sign-in with nonce ${nonce}`);
    pending.token = await oneTimeTokenFor(web.auth, email, host());
    return { ok: true };
  });
  ctx.control('web.fail', ({ path, status = 500, times = 1 }) => {
    if (typeof path !== 'string' || !path.startsWith('/')) throw new Error('path must start with "/"');
    web.faults.push({ path, status: Number(status), times: Number(times) });
    return { ok: true };
  });
  const userSessions = async (email) => {
    const ctxAuth = await web.auth.$context;
    const found = await ctxAuth.internalAdapter.findUserByEmail(String(email).toLowerCase());
    if (!found) throw new Error(`no user ${email}`);
    return { ctxAuth, sessions: await ctxAuth.internalAdapter.listSessions(found.user.id) };
  };
  ctx.control('web.revoke', async ({ email }) => {
    const { ctxAuth, sessions } = await userSessions(email);
    if (sessions.length) await ctxAuth.internalAdapter.deleteSessions(sessions.map((s) => s.token));
    return { revoked: sessions.length };
  });
  ctx.control('web.expire', async ({ email, inMs = 0 }) => {
    const { ctxAuth, sessions } = await userSessions(email);
    // Moved to its end only when it is due: a session read before then would be renewed.
    const expire = () =>
      Promise.all(sessions.map((s) => ctxAuth.internalAdapter.updateSession(s.token, { expiresAt: new Date(Date.now() - 1000) }))).catch(() => undefined);
    if (Number(inMs) > 0) setTimeout(expire, Number(inMs)).unref();
    else await expire();
    return { expiring: sessions.length };
  });
  ctx.control('web.desktopNonces', () => ({ nonces: [...web.desktop.keys()] }));
  ctx.control('web.sessions', async () => {
    const adapter = (await web.auth.$context).adapter;
    const sessions = await adapter.findMany({ model: 'session' });
    const users = await adapter.findMany({ model: 'user' });
    const email = new Map(users.map((u) => [u.id, u.email]));
    return { count: sessions.length, users: sessions.map((s) => email.get(s.userId)) };
  });

  ctx.route(async (req, res, url) => {
    const p = url.pathname;
    const isAuth = p.startsWith(AUTH_PREFIX);
    if (!isAuth && !p.startsWith(DESKTOP_PREFIX)) return false;
    if (handlePreflight(req, res)) return true;
    const cors = corsHeaders(req);
    const fault = web.faults.find((f) => (f.path.startsWith(DESKTOP_PREFIX) ? f.path : AUTH_PREFIX + f.path.slice(1)) === p);
    if (fault) {
      if (--fault.times <= 0) web.faults.splice(web.faults.indexOf(fault), 1);
      req.resume();
      return ctx.sendJson(res, fault.status, { code: 'INJECTED', message: 'Injected failure' }, cors), true;
    }
    if (isAuth) {
      for (const [k, v] of Object.entries(cors)) res.setHeader(k, v);
      await handler(req, res);
      return true;
    }
    await desktopAuth(ctx, web, req, res, p, cors);
    return true;
  });
}

// The service's own pairing of a desktop window with a browser sign-in: the window polls with
// its nonce and secret until the browser side leaves a one-time token.
async function desktopAuth(ctx, web, req, res, p, cors) {
  const send = (status, body) => ctx.sendJson(res, status, body, cors);
  const fail = (status, code, message) => send(status, { code, message });
  let body = {};
  try {
    const text = await ctx.readBody(req);
    body = text ? JSON.parse(text) : {};
  } catch {
    return fail(400, 'BAD_REQUEST', 'invalid JSON');
  }
  const route = `${req.method} ${p}`;
  if (route === 'POST /desktop-auth/init') {
    const nonce = random(16);
    const secret = random(24);
    web.desktop.set(nonce, { secret, token: null });
    return send(200, { nonce, secret });
  }
  if (route === 'POST /desktop-auth/status') {
    const pending = web.desktop.get(body.nonce);
    if (!pending || pending.secret !== body.secret) return fail(403, 'FORBIDDEN', 'unknown sign-in');
    if (!pending.token) return send(200, { status: 'pending' });
    web.desktop.delete(body.nonce);
    return send(200, { status: 'complete', token: pending.token });
  }
  return fail(404, 'NOT_FOUND', `no auth endpoint ${route}`);
}
