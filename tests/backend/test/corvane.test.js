import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

const uuid = () => crypto.randomUUID();

test('the model answers from the script with tool calls, only with an API key; the voice is a WAV', () =>
  withBackend(async ({ base, control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    await control('model.seed');
    const { apiKey } = await c.query('apiKey.getDefault');
    const llm = (key, body) => fetch(`${base}/api/v1/llm`, { method: 'POST', headers: key ? { 'x-api-key': key } : {}, body: JSON.stringify(body) });
    assert.equal((await llm(null, {})).status, 401);
    assert.equal((await llm('qm_wrong', {})).status, 401);
    await control('corvane.script', { replies: [{ toolCalls: [{ name: 'list_todos', args: { limit: 3 } }] }, { text: 'Three todos.' }] });
    const first = await (await llm(apiKey, { messages: [{ role: 'user', content: 'what is open?' }], tools: [{ name: 'list_todos' }] })).json();
    assert.equal(first.toolCalls[0].name, 'list_todos');
    assert.deepEqual(first.toolCalls[0].args, { limit: 3 });
    assert.ok(first.toolCalls[0].id);
    assert.equal((await (await llm(apiKey, { messages: [] })).json()).text, 'Three todos.');
    assert.equal((await (await llm(apiKey, { messages: [] })).json()).text, 'Okay.', 'then the fallback');
    const calls = await control('corvane.calls');
    assert.deepEqual(calls.llm[0].tools, ['list_todos']);
    await control('corvane.fail', { endpoint: 'llm', status: 503 });
    assert.equal((await llm(apiKey, {})).status, 503);
    assert.equal((await llm(apiKey, {})).status, 200, 'a failure is for one call');

    const wav = await fetch(`${base}/api/v1/stt/tts`, { method: 'POST', headers: { 'x-api-key': apiKey }, body: JSON.stringify({ text: 'hi' }) });
    assert.equal(wav.headers.get('content-type'), 'audio/wav');
    const bytes = Buffer.from(await wav.arrayBuffer());
    assert.equal(bytes.toString('ascii', 0, 4), 'RIFF');
    assert.equal(bytes.toString('ascii', 8, 12), 'WAVE');
    assert.equal(bytes.readUInt32LE(40), bytes.length - 44);
    const token = await (await fetch(`${base}/api/v1/stt/token?provider=deepgram`, { headers: { 'x-api-key': apiKey } })).json();
    assert.match(token.token, /^stt_deepgram_/);
    assert.equal((await fetch(`${base}/api/v1/llm`, { method: 'HEAD' })).status, 204);
    assert.deepEqual((await control('corvane.calls')).pings, ['llm']);
  }));

test('the thread todo: created with its kind, listed newest first, user turns added', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    const projectId = projects.launch;
    const older = uuid();
    const newer = uuid();
    await c.mutate('project.createTodo', { projectId, todoId: older, content: 'first thread', kind: 'orchestrator' });
    await c.mutate('project.createTodo', { projectId, todoId: uuid(), content: 'a plain todo' });
    await new Promise((r) => setTimeout(r, 5));
    await c.mutate('project.createTodo', { projectId, todoId: newer, content: 'second thread', kind: 'orchestrator' });
    const latest = await c.query('todo.listOrchestrators', { projectId, limit: 1 });
    assert.deepEqual(latest.map((t) => t.id), [newer]);
    assert.equal((await c.query('todo.listOrchestrators', { projectId })).length, 2);
    const msg = await c.mutate('todo.addMessage', { todoId: newer, projectId, content: 'hello', origin: 'voice', scheduledTimestamp: 8.64e15 });
    assert.equal(msg.role, 'user');
    const got = await c.query('todo.get', { todoId: newer });
    assert.equal(got.messages.at(-1).content, 'hello');
  }));

test('feed entries drain once seen; the assistant\'s socket writes become the thread\'s messages', () =>
  withBackend(async ({ control, signIn, rpc, state, store }) => {
    const c = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    const projectId = projects.launch;
    const { entry } = await control('feed.push', { projectId, kind: 'todo_done', title: 'Shipped' });
    await control('feed.push', { projectId: projects.launch, kind: 'todo_failed', title: 'Broke' });
    const { items } = await c.query('feed.drain', { projectId, limit: 200, reader: 'orchestrator' });
    assert.deepEqual(items.map((e) => e.title), ['Shipped', 'Broke']);
    await c.mutate('feed.markSeen', { seqs: [entry.seq] });
    await c.mutate('feed.markHeard', { seqs: [entry.seq] });
    assert.deepEqual((await c.query('feed.drain', { projectId })).items.map((e) => e.title), ['Broke']);

    const todoId = uuid();
    await c.mutate('project.createTodo', { projectId, todoId, content: 'thread', kind: 'orchestrator' });
    const handlers = [...state.frontend.handlers];
    const tab = { tabId: 'tab-x' };
    const t = { todoId, messageId: uuid(), orchestrator: true };
    const send = (type, payload) => handlers.forEach((fn) => fn(tab, { type, payload: { ...t, ...payload } }));
    send('todo:msg_start', { mode: 'orchestrator' });
    send('block:start_universal', { blockId: 'b1', block_type: 'text' });
    send('block:message', { blockId: 'b1', content: 'Done: ' });
    send('block:message', { blockId: 'b1', content: 'two todos.' });
    send('block:end', { blockId: 'b1' });
    send('block:start_universal', { blockId: 'b2', block_type: 'tool', name: 'list_todos' });
    send('BLOCK_UPDATE', { blockId: 'b2', updates: { status: 'COMPLETED', $append: { results: [{ attachments: [], meta: { success: true, text: 'ok' } }] } } });
    send('todo:msg_done', { mode: 'orchestrator' });
    handlers.forEach((fn) => fn(tab, { type: 'block:message', payload: { todoId, messageId: t.messageId, blockId: 'b1', content: 'not ours' } }));
    const writes = (await control('corvane.writes')).writes;
    assert.deepEqual(writes.map((w) => w.type), ['todo:msg_start', 'block:start_universal', 'block:message', 'block:message', 'block:end', 'block:start_universal', 'BLOCK_UPDATE', 'todo:msg_done']);
    const got = await c.query('todo.get', { todoId });
    const reply = got.messages.at(-1);
    assert.equal(reply.blocks[0].content, 'Done: two todos.');
    assert.equal(reply.blocks[1].status, 'COMPLETED');
    assert.equal(reply.blocks[1].results[0].meta.text, 'ok');
    assert.ok(store.todos.get(todoId).kind === 'orchestrator');
  }));

test('the bell lists its user’s feed newest first until marked read, and only its user’s', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { projects, users } = await control('model.seed');
    await control('feed.push', { projectId: projects.launch, kind: 'todo_done', title: 'Shipped' });
    await control('feed.push', { projectId: projects.launch, kind: 'todo_failed', title: 'Broke' });
    const mate = users.find((u) => u.email !== SEED);
    await control('feed.push', { projectId: projects.launch, userId: mate.id, title: 'For the teammate' });
    const list = await c.query('feed.list', {});
    assert.deepEqual(list.map((e) => [e.title, e.read, e.scope]), [['Broke', false, 'proj'], ['Shipped', false, 'proj']]);
    await c.mutate('feed.markRead', { scope: 'proj', seqs: [list[0].seq, 999] });
    assert.deepEqual((await c.query('feed.list', {})).map((e) => e.read), [true, false]);
    await assert.rejects(c.mutate('feed.markRead', { scope: 'proj', seqs: Array.from({ length: 1001 }, (_, i) => i) }), /too_big|1000/i);
  }));
