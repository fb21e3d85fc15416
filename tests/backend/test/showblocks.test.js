// The show blocks' REST side and the scripted machine.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startBackend } from '../server.js';

let backend;
let base;
let token;
const control = async (name, body = {}) => (await fetch(`${base}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) })).json();
const api = (path, init = {}) => fetch(`${base}/cookie/v1${path}`, { ...init, headers: { authorization: `Bearer ${token}`, ...(init.headers ?? {}) } });

before(async () => {
  backend = await startBackend({ lifetime: 60 });
  base = `http://127.0.0.1:${backend.port}`;
  const { token: ott } = await control('web.oneTimeToken', { email: 'newcomer@quellmoth.test' });
  const res = await fetch(`${base}/api/auth/one-time-token/verify`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ token: ott }) });
  token = res.headers.get('set-auth-token');
});
after(() => backend.close());

test('seeded show blocks: files, the card, share, rename, with failures and a call count', async () => {
  const seed = await control('show.seed');
  const dump = await control('model.dump');
  assert.ok(dump.todos.some((t) => t.id === seed.todoId));
  const card = await api(`/resources/cards/${seed.projectId}/roadmap?body=1`);
  assert.equal(card.status, 200);
  assert.match(await card.text(), /Roadmap card/);
  assert.equal((await api(`/resources/cards/${seed.projectId}/missing?body=1`)).status, 404);
  await control('show.fail', { endpoint: 'cards', status: 404 });
  assert.equal((await api(`/resources/cards/${seed.projectId}/roadmap?body=1`)).status, 404);

  const share = await api(`/resources/show/${seed.todoId}/weekly-report/share`, { method: 'POST', body: '{}' });
  assert.match((await share.json()).url, /^https:\/\/sites\.quellmoth\.test\/[0-9a-f]{16}$/);
  assert.equal((await api(`/resources/show/${seed.todoId}/weekly-report/share`, { method: 'DELETE' })).status, 204);
  const renamed = await api(`/resources/show/${seed.todoId}/weekly-report`, { method: 'PATCH', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ title: 'Report' }) });
  assert.equal(renamed.status, 200);
  await control('show.fail', { endpoint: 'rename' });
  assert.equal((await api(`/resources/show/${seed.todoId}/weekly-report`, { method: 'PATCH', body: JSON.stringify({ title: 'x' }) })).status, 500);
  const { calls } = await control('show.calls');
  assert.deepEqual([calls.cards, calls.share, calls.unshare, calls.rename], [3, 1, 1, 2]);
});

test('the show upload makes a block whose file reads back', async () => {
  const seed = await control('show.seed');
  const form = new FormData();
  form.append('file', new File(['a,b\n1,2\n'], 'out.csv', { type: 'text/csv' }), 'out.csv');
  form.append('todoId', seed.todoId);
  form.append('title', 'Output');
  const res = await api('/resources/show', { method: 'POST', body: form });
  const { ref, blockId } = await res.json();
  assert.ok(blockId);
  const file = await api(`/resources/attachments/${ref.split('/').pop()}`);
  assert.equal(await file.text(), 'a,b\n1,2\n');
  assert.equal(decodeURIComponent(file.headers.get('x-attachment-name')), 'out.csv');
});

test('a tunnel of a machine without a bridge agent leads to the fixture app', async () => {
  const seed = await control('show.seed');
  const { edges } = await control('model.dump');
  const res = await api('/preview/session', { method: 'POST', body: JSON.stringify({ edgeId: edges[0].id, port: seed.appPort }) });
  const { url } = await res.json();
  const page = await fetch(`${url}docs?x=1`);
  assert.match(await page.text(), /<p id="path">\/docs<\/p>/);
});
