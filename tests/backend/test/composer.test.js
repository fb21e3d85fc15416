// What the composer talks to: the streaming attachment upload, the three send procedures and
// the scripted edge's skills and files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { WebSocket } from 'ws';
import { SEED, until, withBackend } from './harness.js';
import { shellWord } from '../model/edgeScript.js';

const MB50 = 52_428_800;

async function upload(base, token, bytes, { name = 'f.bin', type = 'application/octet-stream', todoId } = {}) {
  const form = new FormData();
  form.append('file', new File([bytes], name, { type }), name);
  if (todoId) form.append('todoId', todoId);
  const r = await fetch(`${base}/cookie/v1/resources/register`, { method: 'POST', headers: { authorization: `Bearer ${token}` }, body: form });
  return { status: r.status, body: await r.json() };
}

test('uploads of 50 MB stream through; one byte more is refused; delays and failures are scripted', { timeout: 180_000 }, async () => {
  await withBackend(async ({ base, control, signIn }) => {
    const token = await signIn(SEED);
    const big = new Uint8Array(MB50);
    big[0] = 1;
    big[MB50 - 1] = 0xff;
    const ok = await upload(base, token, big, { name: 'big.bin', todoId: 't1' });
    assert.equal(ok.status, 200);
    assert.equal(ok.body.fileSize, MB50);
    assert.match(ok.body.uri, /^quellmoth:attachment\//);
    const [kept] = (await control('attachments.list')).attachments;
    assert.equal(kept.sha256, crypto.createHash('sha256').update(big).digest('hex'));
    assert.deepEqual([kept.originalName, kept.todoId], ['big.bin', 't1']);

    const over = await upload(base, token, new Uint8Array(MB50 + 1));
    assert.equal(over.status, 413);

    await control('attachments.fail', { status: 503, message: 'storage offline' });
    assert.deepEqual(await upload(base, token, new Uint8Array(3)), { status: 503, body: { message: 'storage offline' } });
    await control('attachments.delay', { ms: 300 });
    const started = Date.now();
    assert.equal((await upload(base, token, new Uint8Array(3))).status, 200);
    assert.ok(Date.now() - started >= 250);
    const anon = await fetch(`${base}/cookie/v1/resources/register`, { method: 'POST', body: new FormData() });
    assert.equal(anon.status, 401);
  });
});

test('file names come back exactly as the user named them: non-ASCII, quotes, blanks', { timeout: 60_000 }, async () => {
  await withBackend(async ({ base, control, signIn }) => {
    const token = await signIn(SEED);
    const names = ['Überblick – März.pdf', 'say "hi".txt', "it's “curly” 日本語.md", 'a%20b.txt'];
    for (const name of names) assert.equal((await upload(base, token, new Uint8Array([1]), { name })).status, 200);
    assert.deepEqual((await control('attachments.list')).attachments.map((a) => a.originalName), names);
  });
});

test('addMessage, updateAndStart and createTodo keep what the composer sends; refusals are scripted', async () => {
  await withBackend(async ({ control, signIn, rpc, store }) => {
    const api = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    const todo = [...store.todos.values()].find((t) => t.projectId === projects.launch);
    const att = { id: 'a1', uri: 'quellmoth:attachment/a1', originalName: 'a.pdf', mimeType: 'application/pdf', fileSize: 3, createdAt: 1, modifiedAt: 1, status: 'NONE' };
    const msg = await api.mutate('todo.addMessage', { todoId: todo.id, projectId: projects.launch, content: 'hi', agentSettings: null, scheduledTimestamp: 0, attachments: [att], autoDone: false });
    assert.equal(msg.content, 'hi');
    assert.deepEqual(store.messages.get(todo.id).at(-1).attachments, [att]);
    await assert.rejects(api.mutate('todo.addMessage', { todoId: todo.id, projectId: projects.launch, content: 'x', attachments: Array(11).fill(att) }), /too_big|Too big|at most|10/i);

    await control('model.fail', { path: 'todo.addMessage', code: 'FORBIDDEN', message: 'Usage limit reached' });
    await assert.rejects(api.mutate('todo.addMessage', { todoId: todo.id, projectId: projects.launch, content: 'x' }), (e) => e.code === 'FORBIDDEN' && e.message === 'Usage limit reached');

    const waiting = store.messages.get(todo.id).at(-1);
    waiting.scheduledTimestamp = 8_640_000_000_000_000;
    await api.mutate('todo.updateAndStart', { todoId: todo.id, messageId: waiting.id, content: 'now', agentSettings: null, autoDone: true });
    assert.deepEqual([waiting.content, waiting.scheduledTimestamp, store.todos.get(todo.id).autoDone], ['now', 0, true]);
    await assert.rejects(api.mutate('todo.updateAndStart', { todoId: todo.id, messageId: 'nope' }), /Message not found/);

    const created = await api.mutate('project.createTodo', {
      projectId: projects.launch, todoId: crypto.randomUUID(), content: 'report.pdf', agentSettings: null, scheduledTimestamp: 0, attachments: [att], groupTag: 'new-lane', groupName: 'New lane', autoDone: false, parentTodoId: todo.id,
    });
    assert.deepEqual([created.parentTodoId, created.attachments.length], [todo.id, 1]);
    // Sent at once, its request is its first message, attachments included.
    const [first] = store.messages.get(created.id);
    assert.deepEqual([created.status, first.role, first.content, first.attachments, first.scheduledTimestamp], ['TODO', 'user', 'report.pdf', [att], 0]);
    assert.ok(store.groups.get(projects.launch).some((g) => g.slug === 'new-lane' && g.name === 'New lane'));
  });
});

test('the scripted edge answers skills and files over the frontend socket, and device.exec reads a quoted path', async () => {
  await withBackend(async ({ base, control, signIn, rpc, store }) => {
    const token = await signIn(SEED);
    const device = [...store.devices.values()].find((d) => d.kind !== 'cloud');
    const path = "/w/it's here/deploy.md";
    await control('edge.script', { machineId: device.id, skills: [{ name: 'deploy', kind: 'command', path }], files: { [path]: 'Deploy $ARGUMENTS' } });
    const out = await rpc(token).mutate('device.exec', { id: device.id, cmd: `cat -- '/w/it'\\''s here/deploy.md'`, timeoutMs: 10_000, output: 'raw' });
    assert.deepEqual([out.exitCode, out.stdout], [0, 'Deploy $ARGUMENTS']);
    const unquoted = await rpc(token).mutate('device.exec', { id: device.id, cmd: `cat -- /w/it's here/deploy.md`, timeoutMs: 10_000 });
    assert.notEqual(unquoted.exitCode, 0);

    const ws = new WebSocket(`${base.replace('http', 'ws')}/ws/v1/frontend?tabId=tab-x&platform=linux&kind=orchestrator&token=${encodeURIComponent(token)}`);
    const inbox = [];
    ws.on('message', (d) => inbox.push(JSON.parse(String(d))));
    const next = (type) => until(() => inbox.find((x) => x.type === type), type);
    await next('connected_frontend');
    ws.send(JSON.stringify({ type: 'FUNCTION_CALL_REQUEST_FRONT', payload: { requestId: 'r1', edgeId: device.id, functionName: 'get_skills', args: { paths: ['/w'] } } }));
    assert.deepEqual((await next('FUNCTION_CALL_RESULT_FRONT')).payload, { requestId: 'r1', success: true, result: [{ name: 'deploy', kind: 'command', path }] });
    ws.send(JSON.stringify({ type: 'frontend:file_chunk_request', payload: { requestId: 'r2', edgeId: device.id, path, rootPath: '/w', fallbackRootPaths: [], todoId: 't', messageId: null, blockId: null } }));
    assert.equal((await next('frontend:file_chunk_result')).payload.content, 'Deploy $ARGUMENTS');
    ws.close();
    assert.deepEqual((await control('edge.scriptCalls')).calls.map((c) => c.kind), ['exec', 'exec', 'get_skills', 'file_chunk']);
  });
});

test('shellWord reads one word as sh does', () => {
  for (const [text, word] of [
    ["'a b'", 'a b'],
    [`'it'\\''s'`, "it's"],
    ['"x\\"y"', 'x"y'],
    ['plain/path.md', 'plain/path.md'],
    ['a b', null],
    ['$(rm)', null],
    ['"$HOME"', null],
  ]) assert.equal(shellWord(text), word, text);
});
