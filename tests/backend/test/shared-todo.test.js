// A todo shared by link: anyone with its address reads it, with or without a session; only the
// project's members write to it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

test('todo.getPublic answers a shared todo to anyone and null otherwise; todo.get and the threads open to readers, writes stay with members', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const me = rpc(await signIn(SEED));
    const nobody = rpc('none');
    const { sharedTodo, projects } = await control('model.seed');
    const open = await nobody.query('todo.getPublic', { todoId: sharedTodo.todoId });
    assert.equal(open.id, sharedTodo.todoId);
    assert.equal(open.isPublic, true);
    assert.deepEqual(open.messageIds, open.messages.map((m) => m.id));
    assert.match(open.messages[1].blocks[0].content, /^Astro builds/);
    // Its readers cannot list the project's members: the question names its author.
    assert.deepEqual([open.messages[0].userName, open.messages[0].userImage], ['Tomas Teammate', null]);
    // The same record as a member's todo.get, so it can stand in that query's cache entry.
    const got = await me.query('todo.get', { todoId: sharedTodo.todoId });
    assert.deepEqual(Object.keys(got).sort(), Object.keys(open).sort());

    const privateTodo = [...store.todos.values()].find((t) => t.projectId === projects.launch);
    assert.equal(await nobody.query('todo.getPublic', { todoId: privateTodo.id }), null);
    assert.equal(await nobody.query('todo.getPublic', { todoId: 'no-such-todo' }), null);
    await assert.rejects(nobody.query('todo.get', { todoId: sharedTodo.todoId }), { code: 'UNAUTHORIZED' });
    // The offered starter project's todos are readable through the claim link.
    const starterTodo = [...store.todos.values()].find((t) => t.projectId === projects.starter);
    assert.equal((await nobody.query('todo.getPublic', { todoId: starterTodo.id })).id, starterTodo.id);

    // Readers comment on it; writing to the todo itself stays with the project's members.
    const messageId = open.messageIds[0];
    await me.mutate('comment.add', { todoId: sharedTodo.todoId, messageId, content: 'Which one did you pick?' });
    assert.equal((await me.query('comment.list', { todoId: sharedTodo.todoId })).length, 1);
    await assert.rejects(me.mutate('todo.addMessage', { todoId: sharedTodo.todoId, projectId: sharedTodo.projectId, content: 'hi' }), { code: 'FORBIDDEN' });
    await assert.rejects(me.mutate('todo.update', { todoId: sharedTodo.todoId, content: 'mine' }), { code: 'FORBIDDEN' });
    await assert.rejects(me.mutate('todo.subscribe', { todoId: sharedTodo.todoId }), { code: 'FORBIDDEN' });

    await control('chat.setPublic', { todoId: sharedTodo.todoId, isPublic: false });
    assert.equal(await nobody.query('todo.getPublic', { todoId: sharedTodo.todoId }), null);
    await assert.rejects(me.query('todo.get', { todoId: sharedTodo.todoId }), { code: 'FORBIDDEN' });
  }));
