// The web UI's sign-in endpoints: the auth service under "/api/auth" (bearer sessions, e-mail
// codes, anonymous sessions, one-time tokens) and the desktop sign-in through the system
// browser. Sessions are bearer tokens only; the stand-in sets no cookies.
//
// Controls:
//   web.otp {email}                 -> {code}: the last code sent to that address
//   web.oneTimeToken {email}        -> {token}: a one-time token for that user (signs them up)
//   web.completeDesktopAuth {nonce, email} -> completes a pending desktop sign-in
//   web.sessions                    -> {count, users}
import crypto from 'node:crypto';
import { corsHeaders, handlePreflight } from './web-cors.js';

const random = (n = 24) => crypto.randomBytes(n).toString('base64url');

export function webAuthState(state) {
  state.webAuth ??= {
    users: new Map(), // email -> user
    sessions: new Map(), // token -> {token, userId, expiresAt}
    otps: new Map(), // email -> code
    oneTimeTokens: new Map(), // token -> userId
    desktop: new Map(), // nonce -> {secret, token|null}
    summary() {
      return { users: this.users.size, sessions: this.sessions.size, desktopPending: this.desktop.size };
    },
  };
  return state.webAuth;
}

function userFor(auth, email, anonymous = false) {
  if (email && auth.users.has(email)) return auth.users.get(email);
  const id = `usr_${random(9)}`;
  const user = {
    id,
    email: email ?? `anon-${id}@anonymous.invalid`,
    name: email ? email.split('@')[0] : 'Anonymous',
    emailVerified: !!email,
    isAnonymous: anonymous,
    image: null,
    createdAt: new Date().toISOString(),
    updatedAt: new Date().toISOString(),
  };
  auth.users.set(user.email, user);
  return user;
}

function userById(auth, id) {
  for (const u of auth.users.values()) if (u.id === id) return u;
  return null;
}

function openSession(auth, user) {
  const token = random();
  const session = {
    id: `ses_${random(9)}`,
    token,
    userId: user.id,
    expiresAt: new Date(Date.now() + 7 * 86400_000).toISOString(),
  };
  auth.sessions.set(token, session);
  return session;
}

// The session of a request: its bearer token.
export function sessionOf(state, req) {
  const auth = webAuthState(state);
  const m = /^Bearer (.+)$/.exec(req.headers.authorization || '');
  const session = m ? auth.sessions.get(m[1]) : null;
  if (!session) return null;
  const user = userById(auth, session.userId);
  return user ? { session, user } : null;
}

export function attach(ctx) {
  const auth = webAuthState(ctx.state);

  ctx.control('web.otp', ({ email }) => ({ code: auth.otps.get(email) ?? null }));
  ctx.control('web.oneTimeToken', ({ email }) => {
    const user = userFor(auth, email);
    const token = random();
    auth.oneTimeTokens.set(token, user.id);
    return { token };
  });
  ctx.control('web.completeDesktopAuth', ({ nonce, email }) => {
    const pending = auth.desktop.get(nonce);
    if (!pending) throw new Error(`no desktop sign-in with nonce ${nonce}`);
    const user = userFor(auth, email);
    const token = random();
    auth.oneTimeTokens.set(token, user.id);
    pending.token = token;
    return { ok: true };
  });
  ctx.control('web.desktopNonces', () => ({ nonces: [...auth.desktop.keys()] }));
  ctx.control('web.sessions', () => ({
    count: auth.sessions.size,
    users: [...auth.sessions.values()].map((s) => userById(auth, s.userId)?.email),
  }));

  const json = async (req) => {
    const text = await ctx.readBody(req);
    if (!text) return {};
    try {
      return JSON.parse(text);
    } catch {
      return null;
    }
  };

  ctx.route(async (req, res, url) => {
    const p = url.pathname;
    if (!p.startsWith('/api/auth/') && !p.startsWith('/desktop-auth/')) return false;
    if (handlePreflight(req, res)) return true;
    const cors = corsHeaders(req);
    const send = (status, body, extra = {}) => ctx.sendJson(res, status, body, { ...cors, ...extra });
    const fail = (status, code, message) => send(status, { code, message });
    const current = sessionOf(ctx.state, req);
    const body = req.method === 'POST' ? await json(req) : {};
    if (body === null) return fail(400, 'BAD_REQUEST', 'invalid JSON'), true;
    const route = `${req.method} ${p}`;

    switch (route) {
      case 'GET /api/auth/get-session':
        send(200, current ? { session: current.session, user: current.user } : null);
        return true;
      case 'POST /api/auth/email-otp/send-verification-otp': {
        if (typeof body.email !== 'string' || !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(body.email)) {
          return fail(400, 'INVALID_EMAIL', 'Invalid email'), true;
        }
        auth.otps.set(body.email, String(crypto.randomInt(0, 1_000_000)).padStart(6, '0'));
        send(200, { success: true });
        return true;
      }
      case 'POST /api/auth/sign-in/email-otp': {
        const code = auth.otps.get(body.email);
        if (!code) return fail(400, 'OTP_EXPIRED', 'OTP expired'), true;
        if (code !== body.otp) return fail(400, 'INVALID_OTP', 'Invalid OTP'), true;
        auth.otps.delete(body.email);
        const session = openSession(auth, userFor(auth, body.email));
        send(200, { token: session.token, user: userById(auth, session.userId) }, { 'set-auth-token': session.token });
        return true;
      }
      case 'POST /api/auth/sign-in/anonymous': {
        if (current?.user.isAnonymous) {
          return fail(400, 'ANONYMOUS_USERS_CANNOT_SIGN_IN_AGAIN_ANONYMOUSLY', 'Anonymous users cannot sign in again anonymously'), true;
        }
        const session = openSession(auth, userFor(auth, null, true));
        send(200, { token: session.token, user: userById(auth, session.userId) }, { 'set-auth-token': session.token });
        return true;
      }
      case 'GET /api/auth/one-time-token/generate': {
        if (!current) return fail(401, 'UNAUTHORIZED', 'Unauthorized'), true;
        const token = random();
        auth.oneTimeTokens.set(token, current.user.id);
        send(200, { token });
        return true;
      }
      case 'POST /api/auth/one-time-token/verify': {
        const userId = auth.oneTimeTokens.get(body.token);
        if (!userId) return fail(400, 'INVALID_TOKEN', 'Invalid token'), true;
        auth.oneTimeTokens.delete(body.token);
        const session = openSession(auth, userById(auth, userId));
        send(200, { session, user: userById(auth, userId) }, { 'set-auth-token': session.token });
        return true;
      }
      case 'POST /api/auth/sign-out':
        if (current) auth.sessions.delete(current.session.token);
        send(200, { success: true });
        return true;
      case 'POST /desktop-auth/init': {
        const nonce = random(16);
        const secret = random(24);
        auth.desktop.set(nonce, { secret, token: null });
        send(200, { nonce, secret });
        return true;
      }
      case 'POST /desktop-auth/status': {
        const pending = auth.desktop.get(body.nonce);
        if (!pending || pending.secret !== body.secret) return fail(403, 'FORBIDDEN', 'unknown sign-in'), true;
        if (!pending.token) return send(200, { status: 'pending' }), true;
        auth.desktop.delete(body.nonce);
        send(200, { status: 'complete', token: pending.token });
        return true;
      }
      default:
        fail(404, 'NOT_FOUND', `no auth endpoint ${route}`);
        return true;
    }
  });
}
