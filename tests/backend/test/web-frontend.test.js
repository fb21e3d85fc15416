import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startBackend } from '../server.js';
import { controlOf, queuedSocket, until } from './harness.js';

async function withBackend(fn) {
  const b = await startBackend({ lifetime: 30 });
  const base = `http://127.0.0.1:${b.port}`;
  const control = controlOf(base);
  const signIn = async (email) => {
    const page = { origin: 'http://127.0.0.1:3001', 'content-type': 'application/json' };
    await fetch(`${base}/api/auth/email-otp/send-verification-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email, type: 'sign-in' }) });
    const { code } = await control('web.otp', { email });
    const ok = await fetch(`${base}/api/auth/sign-in/email-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email, otp: code }) });
    const cookie = /^(better-auth\.session_token=[^;]+);/.exec(ok.headers.get('set-cookie') ?? '')[1];
    return { token: ok.headers.get('set-auth-token'), cookie, userId: (await ok.json()).user.id };
  };
  const sockets = [];
  // A socket whose messages queue up for `next`; `closed` settles with the close code.
  const open = (query, headers = {}) => {
    const socket = queuedSocket(`ws://127.0.0.1:${b.port}/ws/v1/frontend?${query}`, headers);
    sockets.push(socket.ws);
    return socket;
  };
  try {
    await fn({ control, signIn, open });
  } finally {
    for (const ws of sockets) ws.terminate();
    await b.close();
  }
}

test('a token or a cookie opens the socket, which is confirmed and answers PING; nothing else is let in', () =>
  withBackend(async ({ signIn, open }) => {
    const { token, cookie, userId } = await signIn('rt@example.com');
    const byToken = open(`tabId=t1&platform=desktop&kind=orchestrator&token=${encodeURIComponent(token)}`);
    assert.deepEqual(await byToken.next(), { type: 'connected_frontend', payload: { tabId: 't1', userId } });
    byToken.ws.send(JSON.stringify({ type: 'PING' }));
    assert.deepEqual(await byToken.next(), { type: 'PONG' });
    const byCookie = open('tabId=t2&platform=web&kind=orchestrator', { cookie });
    assert.equal((await byCookie.next()).payload.tabId, 't2');
    for (const [query, status] of [
      ['tabId=t3&token=not-a-session', 401],
      ['tabId=t3', 401],
      [`platform=web&token=${encodeURIComponent(token)}`, 400],
    ]) {
      assert.equal(await open(query).refused, status, query);
    }
  }));

test('controls: withheld confirmation, ignored pings, pushes, what a tab sent, a close code and a dropped connection', () =>
  withBackend(async ({ control, signIn, open }) => {
    const { token, userId } = await signIn('ctl@example.com');
    const q = (tab) => `tabId=${tab}&platform=desktop&kind=orchestrator&token=${encodeURIComponent(token)}`;
    await control('frontend.withholdConfirmation', { on: true });
    const a = open(q('a'));
    await a.opened;
    await control('frontend.ignorePings', { on: true, tab: 'a' });
    a.ws.send(JSON.stringify({ type: 'PING' }));
    a.ws.send(JSON.stringify({ type: 'frontend:presence_report', payload: { todoIds: [] } }));
    const { messages } = await control('frontend.wait', { tab: 'a', type: 'frontend:presence_report' });
    assert.equal(messages.length, 1);
    assert.deepEqual((await control('frontend.sent', { tab: 'a' })).messages.map((m) => m.type), ['PING', 'frontend:presence_report']);
    await control('frontend.confirm', { tab: 'a' });
    assert.equal((await a.next()).type, 'connected_frontend', 'no PONG came before the confirmation');

    await control('frontend.withholdConfirmation', { on: false });
    const b = open(q('b'));
    assert.equal((await b.next()).type, 'connected_frontend');
    const status = { type: 'todo:status', payload: { todoId: 'x', status: 'DONE' } };
    assert.deepEqual(await control('frontend.push', { tab: 'b', message: status }), { delivered: 1 });
    assert.deepEqual(await b.next(), status);
    assert.deepEqual(await control('frontend.push', { userId, message: status }), { delivered: 2 });
    assert.deepEqual(await a.next(), status);
    assert.deepEqual(await b.next(), status);

    await control('frontend.close', { tab: 'a', code: 4401, reason: 'test' });
    assert.equal(await a.closed, 4401);
    await control('frontend.drop', { tab: 'b' });
    assert.equal(await b.closed, 1006, 'no close frame');
    const tabs = (await control('frontend.tabs')).tabs;
    assert.deepEqual(tabs.map((t) => [t.tabId, t.open]), [['a', false], ['b', false]]);
  }));

test('todo.subscribe and project.subscribe bind the socket, which then hears status changes; without a socket "WebSocket connection not found"', () =>
  withBackend(async ({ control, signIn, open }) => {
    const { token } = await signIn('newcomer@quellmoth.test');
    const { projects } = await control('model.seed');
    const { todos } = await control('model.dump');
    const todo = todos.find((t) => t.projectId === projects.launch && t.status === 'RUNNING');
    const rpc = async (tab, path, input) => {
      const r = await fetch(`${base()}/trpc/cookie/${path}?batch=1`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', authorization: `Bearer ${token}`, 'x-tab-id': tab },
        body: JSON.stringify({ 0: input }),
      });
      return (await r.json())[0];
    };
    const base = () => ws.ws.url.replace(/^ws/, 'http').replace(/\/ws\/v1\/frontend.*$/, '');
    const ws = open(`tabId=tab-a&platform=web&kind=orchestrator&token=${encodeURIComponent(token)}`);
    assert.equal((await ws.next()).type, 'connected_frontend');
    assert.match((await rpc('tab-none', 'todo.subscribe', { todoId: todo.id })).error.message, /WebSocket connection not found/);
    const snap = (await rpc('tab-a', 'todo.subscribe', { todoId: todo.id })).result.data;
    assert.equal(snap.id, todo.id);
    assert.ok(Array.isArray(snap.messages));
    assert.ok((await rpc('tab-a', 'project.subscribe', { projectId: projects.launch })).result);
    const tab = (await control('frontend.tabs')).tabs.find((t) => t.tabId === 'tab-a');
    assert.deepEqual([tab.todos, tab.projects], [[todo.id], [projects.launch]]);
    await control('model.setTodoStatus', { todoId: todo.id, status: 'DONE' });
    const pushed = await ws.next();
    assert.deepEqual([pushed.type, pushed.payload.todoId, pushed.payload.status], ['project:status', todo.id, 'DONE']);
    ws.ws.terminate();
    await ws.closed;
    // The server hears of the cut a moment later: ask until it has.
    await until(async () => (await control('model.dump')).summary.frontends === 0, 'a closed socket is no longer bound');
  }));
