import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startBackend } from '../server.js';
import { controlOf, queuedSocket } from './harness.js';
import { DOWNLOAD_BYTES } from '../fixtures/pages.js';

async function withBackend(fn) {
  const b = await startBackend({ lifetime: 30 });
  const base = `http://127.0.0.1:${b.port}`;
  const control = controlOf(base);
  const sockets = [];
  // The web UI's side of a resource socket: messages queue up for `next`.
  const open = (query) => {
    const socket = queuedSocket(`ws://127.0.0.1:${b.port}/ws/v2/resource?${query}`);
    sockets.push(socket.ws);
    return socket;
  };
  try {
    await fn({ b, base, control, open });
  } finally {
    for (const ws of sockets) ws.terminate();
    await b.close();
  }
}

const bearerFor = async (control) => {
  const { token } = await control('web.oneTimeToken', { email: 'agent-browser@quellmoth.test' });
  return token;
};

test('the resource socket needs a session, registers the browser and relays CDP both ways', async () => {
  await withBackend(async ({ base, control, open }) => {
    const anonymous = open('todoId=t1&cdpToken=c1');
    assert.equal(await anonymous.refused, 401);

    // A one-time token is exchanged for a session token as the web UI does.
    const ott = await bearerFor(control);
    const verify = await fetch(`${base}/api/auth/one-time-token/verify`, { method: 'POST', headers: { 'content-type': 'application/json', origin: 'http://127.0.0.1:3001' }, body: JSON.stringify({ token: ott }) });
    const bearer = verify.headers.get('set-auth-token');
    assert.ok(bearer);
    const q = `fingerprint=scramjet-t1&browser=scramjet&todoId=t1&cdpToken=c1&token=${encodeURIComponent(bearer)}`;
    const page = open(q);
    const hello = await page.next();
    assert.equal(hello.type, 'RESOURCE_CONNECTED');
    assert.match(hello.payload.cdpToken, /^cdp-/);
    const [info] = (await control('resource.browsers')).browsers;
    assert.deepEqual({ todoId: info.todoId, open: info.open, bearer: info.bearer === bearer, cdpToken: info.cdpToken }, { todoId: 't1', open: true, bearer: true, cdpToken: hello.payload.cdpToken });

    const answered = control('resource.request', { method: 'Runtime.evaluate', params: { expression: '1+1' } });
    const req = await page.next();
    assert.equal(req.type, 'CDP_REQUEST');
    assert.deepEqual(req.payload.params, { expression: '1+1' });
    page.send('CDP_EVENT', { method: 'Page.loadEventFired', params: { timestamp: 1 }, sessionId: 'S' });
    page.send('RESOURCE_TABS', { tabs: [{ id: 'scramjet-page', url: 'about:blank', active: true }] });
    page.send('CDP_RESPONSE', { requestId: req.payload.requestId, success: true, result: { result: { type: 'number', value: 2 } } });
    assert.deepEqual(await answered, { requestId: req.payload.requestId, success: true, result: { result: { type: 'number', value: 2 } } });
    assert.equal((await control('resource.waitEvent', { method: 'Page.loadEventFired' })).events[0].sessionId, 'S');
    assert.equal((await control('resource.tabs')).tabs[0].id, 'scramjet-page');

    // The same connection token again is the same browser with the same CDP token.
    page.ws.terminate();
    const again = open(q);
    assert.equal((await again.next()).payload.cdpToken, hello.payload.cdpToken);
    assert.equal((await control('resource.browsers')).browsers[0].connections, 2);

    await control('resource.error', { message: 'too many browsers' });
    assert.deepEqual(await again.next(), { type: 'ERROR', payload: { message: 'too many browsers' } });
    await control('resource.close', { code: 4400 });
    assert.equal(await again.closed, 4400);
    await assert.rejects(control('resource.request', { method: 'DOM.getDocument' }), /closed/);

    await control('resource.refuse', { on: true, status: 503 });
    assert.equal(await open(q).refused, 503);
  });
});

test('the fixture pages are another origin on loopback, with a download and a strict CSP page', async () => {
  await withBackend(async ({ b }) => {
    assert.ok(b.pagesPort && b.pagesPort !== b.port);
    const at = (p) => fetch(`http://127.0.0.1:${b.pagesPort}${p}`);
    for (const p of ['/', '/plain', '/forms', '/history', '/history/step3', '/animations', '/new-window', '/download']) {
      const r = await at(p);
      assert.equal(r.status, 200, p);
      assert.match(r.headers.get('content-type'), /^text\/html/, p);
    }
    assert.match((await at('/csp')).headers.get('content-security-policy'), /script-src 'self'/);
    const file = await at('/download/file.bin');
    assert.equal(file.headers.get('content-disposition'), 'attachment; filename="file.bin"');
    assert.deepEqual(Buffer.from(await file.arrayBuffer()), DOWNLOAD_BYTES);
    assert.equal((await at('/nothing')).status, 404);
  });
});
