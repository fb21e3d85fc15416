// The stand-in's preview tunnel end to end: the web UI's function call registers a port with the
// real agent, "/preview/session" gives the tunnel address, and requests to it are answered by a
// local server through the agent's preview relay.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import { backend, startSeededMachine, waitFor } from './harness.js';

// The stand-in's own WebSocket library plays the web UI's socket.
const { WebSocket } = createRequire(new URL('../../backend/package.json', import.meta.url))('ws');
const EMAIL = 'newcomer@quellmoth.test';
let b;
let api;
let bridge;
let home;
let site;
let sitePort;
let token;
let machine; // the seeded user's edge, whose device the agent logs in as
let other; // another user's device
let socket;
const inbox = [];

before(async () => {
  site = http.createServer(async (req, res) => {
    let body = '';
    for await (const c of req) body += c;
    res.setHeader('Set-Cookie', ['a=1', 'b=2; Path=/']);
    res.writeHead(201, { 'Content-Type': 'text/plain', 'X-Seen': `${req.headers['x-from'] ?? ''}|${req.headers.host}` });
    res.end(`${req.method} ${req.url}${body ? ` ${body}` : ''}`);
  });
  await new Promise((r) => site.listen(0, '127.0.0.1', r));
  sitePort = site.address().port;

  b = await backend();
  api = `http://127.0.0.1:${b.port}`;
  ({ edge: machine, bridge, home } = await startSeededMachine(b.control, b.port, EMAIL, { BRIDGE_SHELL: '/bin/sh' }));
  other = { id: 'not-mine' };

  const page = { origin: 'http://127.0.0.1:3001', 'content-type': 'application/json' };
  await fetch(`${api}/api/auth/email-otp/send-verification-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email: EMAIL, type: 'sign-in' }) });
  const { code } = await b.control('web.otp', { email: EMAIL });
  const signed = await fetch(`${api}/api/auth/sign-in/email-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email: EMAIL, otp: code }) });
  token = signed.headers.get('set-auth-token');

  socket = new WebSocket(`ws://127.0.0.1:${b.port}/ws/v1/frontend?tabId=tunnel-tab&platform=desktop&kind=main&token=${encodeURIComponent(token)}`);
  socket.on('message', (d) => inbox.push(JSON.parse(String(d))));
  await waitFor(() => inbox.some((m) => m.type === 'connected_frontend'), 10000);
});

after(async () => {
  socket?.terminate();
  await bridge?.stop();
  await b?.close();
  site?.close();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

async function registerPort(requestId, edgeId, port) {
  socket.send(JSON.stringify({ type: 'FUNCTION_CALL_REQUEST_FRONT', payload: { requestId, edgeId, functionName: 'preview_register_port', args: { port } } }));
  let answer;
  await waitFor(() => (answer = inbox.find((m) => m.type === 'FUNCTION_CALL_RESULT_FRONT' && m.payload.requestId === requestId)), 20000, () => bridge.stderr);
  return answer.payload;
}

const newSession = (body, auth = true) =>
  fetch(`${api}/cookie/v1/preview/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(auth ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });

test('registering a port goes to the machine’s agent, which checks that something listens', async () => {
  assert.deepEqual(await registerPort('r-1', machine.id, 1), { requestId: 'r-1', success: false, error: 'Nothing is listening on 127.0.0.1:1' });
  assert.deepEqual(await registerPort('r-2', machine.id, sitePort), { requestId: 'r-2', success: true, result: { port: sitePort, registered: true } });
  // The device's own id names the same machine.
  assert.equal((await registerPort('r-3', machine.deviceId, sitePort)).success, true);
  assert.deepEqual(await registerPort('r-4', other.id, sitePort), { requestId: 'r-4', success: false, error: 'Unknown machine not-mine' });
  const relayed = (await b.control('bridge/received')).messages.filter((m) => m.type === 'FUNCTION_CALL_RESULT_AGENT');
  assert.equal(relayed.length, 3);
});

test('a preview session needs a signed-in user, a machine of theirs and a port', async () => {
  assert.equal((await newSession({ edgeId: machine.id, port: sitePort }, false)).status, 401);
  assert.equal((await newSession({ edgeId: other.id, port: sitePort })).status, 404);
  assert.equal((await newSession({ edgeId: machine.id, port: 0 })).status, 400);
  const ok = await newSession({ edgeId: machine.id, port: sitePort });
  assert.equal(ok.status, 200);
  assert.match((await ok.json()).url, new RegExp(`^http://127\\.0\\.0\\.1:${b.port}/preview/[0-9a-f]{32}/$`));
});

test('the tunnel address serves the local page through the agent’s relay', async () => {
  const { url } = await (await newSession({ edgeId: machine.id, port: sitePort })).json();
  const get = await fetch(`${url}app/page?x=1`, { headers: { 'x-from': 'tunnel' } });
  assert.equal(get.status, 201);
  assert.equal(get.headers.get('x-seen'), `tunnel|127.0.0.1:${sitePort}`);
  assert.deepEqual(get.headers.getSetCookie(), ['a=1', 'b=2; Path=/']);
  assert.equal(await get.text(), 'GET /app/page?x=1');
  const root = await fetch(url.replace(/\/$/, ''));
  assert.equal(await root.text(), 'GET /');
  const post = await fetch(`${url}form`, { method: 'POST', body: 'hello' });
  assert.equal(await post.text(), 'POST /form hello');

  // A port the agent never registered is refused by the agent; an unknown session by the tunnel.
  const { url: unregistered } = await (await newSession({ edgeId: machine.id, port: 1 })).json();
  const refused = await fetch(unregistered);
  assert.equal(refused.status, 502);
  assert.equal(await refused.text(), 'Port 1 is not registered for preview on this device');
  assert.equal((await fetch(`${api}/preview/${'0'.repeat(32)}/`)).status, 404);
});
