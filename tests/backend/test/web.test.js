import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startBackend } from '../server.js';

async function withBackend(fn) {
  const b = await startBackend({ lifetime: 30 });
  const base = `http://127.0.0.1:${b.port}`;
  const control = async (name, body = {}) =>
    (await fetch(`${base}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) })).json();
  const post = (path, body, headers = {}) =>
    fetch(`${base}${path}`, { method: 'POST', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) });
  try {
    await fn({ base, control, post, state: b.state });
  } finally {
    await b.close();
  }
}

test('CORS echoes the origin, allows credentials and exposes set-auth-token', () =>
  withBackend(async ({ base }) => {
    const pre = await fetch(`${base}/trpc/cookie/user.profile`, {
      method: 'OPTIONS',
      headers: { origin: 'http://localhost:5173', 'access-control-request-headers': 'x-tab-id,authorization' },
    });
    assert.equal(pre.status, 204);
    assert.equal(pre.headers.get('access-control-allow-origin'), 'http://localhost:5173');
    assert.equal(pre.headers.get('access-control-allow-credentials'), 'true');
    assert.equal(pre.headers.get('access-control-allow-headers'), 'x-tab-id,authorization');
    const r = await fetch(`${base}/api/auth/get-session`, { headers: { origin: 'qmapp://localhost' } });
    assert.equal(r.headers.get('access-control-allow-origin'), 'qmapp://localhost');
    assert.equal(r.headers.get('access-control-expose-headers'), 'set-auth-token');
    assert.equal(await r.json(), null);
  }));

test('an e-mail code opens a session that a cookie or a bearer token carries; a wrong code is refused', () =>
  withBackend(async ({ base, control, post }) => {
    const page = { origin: 'http://127.0.0.1:3001' };
    assert.equal((await post('/api/auth/email-otp/send-verification-otp', { email: 'a@b.co', type: 'sign-in' }, page)).status, 200);
    const { code } = await control('web.otp', { email: 'a@b.co' });
    assert.match(code, /^\d{6}$/);
    const wrong = await post('/api/auth/sign-in/email-otp', { email: 'a@b.co', otp: code === '000000' ? '111111' : '000000' }, page);
    assert.equal((await wrong.json()).code, 'INVALID_OTP');
    const ok = await post('/api/auth/sign-in/email-otp', { email: 'a@b.co', otp: code }, page);
    assert.equal(ok.status, 200);
    const token = ok.headers.get('set-auth-token');
    const cookie = /^(better-auth\.session_token=[^;]+);.*HttpOnly; SameSite=Lax/i.exec(ok.headers.get('set-cookie') ?? '');
    assert.ok(token && cookie, 'both a bearer token and a session cookie');
    const sessionWith = async (headers) => (await (await fetch(`${base}/api/auth/get-session`, { headers })).json())?.user?.email;
    assert.equal(await sessionWith({ authorization: `Bearer ${token}` }), 'a@b.co');
    assert.equal(await sessionWith({ cookie: cookie[1] }), 'a@b.co');
    assert.equal(await sessionWith({}), undefined);
    // A cookie-carrying request from a page the service does not trust is refused.
    for (const [origin, status] of [
      ['https://elsewhere.example', 403],
      ['qmapp://localhost', 200],
      ['http://localhost:3001', 200],
    ]) {
      const r = await post('/api/auth/email-otp/send-verification-otp', { email: 'a@b.co', type: 'sign-in' }, { origin, cookie: cookie[1] });
      assert.equal(r.status, status, origin);
    }
    assert.deepEqual(await control('web.sessions'), { count: 1, users: ['a@b.co'] });
  }));

test('desktop sign-in: pending until completed, then one token, once; a wrong secret is refused', () =>
  withBackend(async ({ control, post }) => {
    const { nonce, secret } = await (await post('/desktop-auth/init', {})).json();
    assert.equal((await post('/desktop-auth/status', { nonce, secret: 'x' })).status, 403);
    assert.deepEqual(await (await post('/desktop-auth/status', { nonce, secret })).json(), { status: 'pending' });
    await control('web.completeDesktopAuth', { nonce, email: 'd@b.co' });
    const done = await (await post('/desktop-auth/status', { nonce, secret })).json();
    assert.equal(done.status, 'complete');
    const v = await post('/api/auth/one-time-token/verify', { token: done.token });
    assert.equal((await v.json()).user.email, 'd@b.co');
    assert.equal((await post('/api/auth/one-time-token/verify', { token: done.token })).status, 400);
    assert.equal((await post('/desktop-auth/status', { nonce, secret })).status, 403);
  }));

test('RPC: enroll.mint needs a registered user and records the call; failures can be injected', () =>
  withBackend(async ({ base, control, post, state }) => {
    const anon = await post('/api/auth/sign-in/anonymous', {});
    const anonToken = anon.headers.get('set-auth-token');
    const mint = (token) =>
      post('/trpc/cookie/enroll.mint?batch=1', { 0: {} }, { authorization: `Bearer ${token}`, 'x-tab-id': 'tab-9' });
    assert.equal((await (await mint(anonToken)).json())[0].error.data.code, 'FORBIDDEN');
    const { token: ott } = await control('web.oneTimeToken', { email: 'e@b.co' });
    const bearer = (await post('/api/auth/one-time-token/verify', { token: ott })).headers.get('set-auth-token');
    const minted = (await (await mint(bearer)).json())[0].result.data.token;
    assert.match(minted, /^enr_/);
    const { tokens } = await control('web.enrollTokens');
    assert.equal(tokens.at(-1).token, minted);
    assert.equal(tokens.at(-1).email, 'e@b.co');
    assert.equal(state.cli.tokens.get(minted)?.used, false, 'the CLI RPC can redeem it');
    const { calls } = await control('web.calls');
    assert.deepEqual(calls.at(-1), { path: 'enroll.mint', type: 'mutation', input: {}, tabId: 'tab-9', clientContext: null, bearer: true });
    // A refused call keeps its code.
    assert.equal(calls.filter((c) => c.path === 'enroll.mint').at(-2).error, 'FORBIDDEN');
    const bad = await fetch(`${base}/trpc/cookie/todo.get?batch=1&input=${encodeURIComponent('{"0":{"todoId":5}}')}`, {
      headers: { authorization: `Bearer ${bearer}` },
    });
    assert.equal((await bad.json())[0].error.data.code, 'BAD_REQUEST');
    for (const [kind, status, type] of [
      ['html413', 413, 'text/html'],
      ['html429', 429, 'text/html'],
      ['html200', 200, 'text/html; charset=utf-8'],
      ['json500', 500, 'application/json'],
    ]) {
      await control('web.failNext', { kind });
      const r = await mint(bearer);
      assert.equal(r.status, status, kind);
      assert.equal(r.headers.get('content-type'), type, kind);
      await r.text();
    }
  }));
