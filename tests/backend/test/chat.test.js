import { test } from 'node:test';
import assert from 'node:assert/strict';
import { registerFrontend } from '../model/store.js';
import { SEED, withBackend } from './harness.js';

const MATE = 'teammate@quellmoth.test';
const todoNamed = (store, content) => [...store.todos.values()].find((t) => t.content === content);

test('todo.get gives the messages in order with their blocks, the changed files and the sub-todos; older messages page back', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED));
    await control('model.seed');
    const survey = todoNamed(store, 'Survey three competitors and summarise their pricing pages');
    const got = await c.query('todo.get', { todoId: survey.id });
    assert.deepEqual(got.messageIds, got.messages.map((m) => m.id));
    assert.equal(got.messages[1].blocks.length, 1);
    assert.equal(got.fileChanges[0].path, 'notes/pricing.md');
    assert.deepEqual(got.children, []);
    const { id: child } = await control('chat.addChild', { todoId: survey.id, content: 'Read the Acme page' });
    assert.equal((await c.query('todo.get', { todoId: survey.id })).latestLaunchedTodoId, child);

    await control('chat.addTurns', { todoId: survey.id, count: 40 });
    const last = await c.query('todo.get', { todoId: survey.id, messageLimit: 50 });
    assert.equal(last.messages.length, 50);
    assert.equal(last.hasMoreMessages, true);
    const older = await c.query('todo.getMessages', { todoId: survey.id, before: last.messages[0].id, limit: 50 });
    assert.equal(older.messages.length, 32, 'the 2 seeded messages and the first 15 pairs');
    assert.equal(older.hasMore, false);
    assert.match(older.messages.at(-1).blocks[0].content, /^Answer 15. /);
    assert.equal(last.messages[0].content, 'Question 16');
    await assert.rejects(c.query('todo.getMessages', { todoId: survey.id, limit: 0 }), { code: 'BAD_REQUEST' });
  }));

test('comments: the author edits within 15 minutes, the owner deletes and resolves; every change is published', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const me = rpc(await signIn(SEED));
    const mate = rpc(await signIn(MATE), 'tab-mate');
    await control('model.seed');
    const survey = todoNamed(store, 'Survey three competitors and summarise their pricing pages');
    const sent = [];
    registerFrontend(store, 'tab-1', { userId: survey.creatorId, send: (m) => sent.push(m) });
    store.frontends.get('tab-1').todos.add(survey.id);
    const messageId = store.messages.get(survey.id)[0].id;
    const c = await mate.mutate('comment.add', { todoId: survey.id, messageId, content: 'Add Initech too?' });
    assert.equal((await me.query('comment.list', { todoId: survey.id })).length, 1);
    await mate.mutate('comment.edit', { todoId: survey.id, commentId: c.id, content: 'Add Initech, too?' });
    await assert.rejects(me.mutate('comment.edit', { todoId: survey.id, commentId: c.id, content: 'mine now' }), { code: 'FORBIDDEN' });
    store.comments.get(survey.id)[0].createdAt -= 16 * 60_000;
    await assert.rejects(mate.mutate('comment.edit', { todoId: survey.id, commentId: c.id, content: 'late' }), { code: 'FORBIDDEN' });
    await me.mutate('comment.resolve', { todoId: survey.id, messageId, resolved: true });
    assert.equal((await mate.query('comment.list', { todoId: survey.id }))[0].resolved, true);
    await assert.rejects(mate.mutate('comment.resolve', { todoId: survey.id, messageId, resolved: false }), { code: 'FORBIDDEN' });
    await me.mutate('comment.delete', { todoId: survey.id, commentId: c.id });
    assert.deepEqual(await me.query('comment.list', { todoId: survey.id }), []);
    assert.deepEqual(
      sent.filter((m) => m.type === 'todo:comment_update').map((m) => m.payload.kind),
      ['added', 'edited', 'refresh', 'deleted'],
    );
    await assert.rejects(me.mutate('comment.add', { todoId: survey.id, messageId, content: 'x'.repeat(2001) }), { code: 'BAD_REQUEST' });
  }));

test('a streamed turn reaches the todo\'s watchers in order and is kept whole', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED));
    await control('model.seed');
    const survey = todoNamed(store, 'Survey three competitors and summarise their pricing pages');
    const sent = [];
    registerFrontend(store, 'tab-1', { userId: survey.creatorId, send: (m) => sent.push(m) });
    store.frontends.get('tab-1').todos.add(survey.id);
    const turn = await control('chat.streamTurn', { todoId: survey.id, chunks: 5, chunk: 'ab ', everyMs: 0 });
    assert.deepEqual(
      sent.map((m) => m.type),
      ['todo:msg_start', 'block:start_universal', 'block:message', 'block:message', 'block:message', 'block:message', 'block:message', 'block:end', 'todo:msg_done'],
    );
    assert.equal(sent.filter((m) => m.type === 'block:message').map((m) => m.payload.content).join(''), turn.text);
    const got = await c.query('todo.get', { todoId: survey.id });
    const kept = got.messages.find((m) => m.id === turn.messageId);
    assert.equal(kept.blocks[0].content, 'ab ab ab ab ab [end]');
    assert.equal(kept.blocks[0].generationCompleted, true);
    await control('chat.addSummary', { todoId: survey.id, messageIds: [got.messageIds[0]], outputTokens: 2400 });
    assert.equal((await c.query('context.getSummaries', { todoId: survey.id }))[0].outputTokens, 2400);
  }));
