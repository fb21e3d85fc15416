import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

const MATE = 'teammate@quellmoth.test';

test('a project is made, renamed by its members and deleted by its owner only', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const mate = rpc(await signIn(MATE), 'tab-mate');
    const { projects } = await control('model.seed');
    const made = await c.mutate('project.create', { name: '  Garden  ' });
    assert.equal(made.name, 'Garden');
    assert.ok((await c.query('project.list', {})).some((p) => p.id === made.id));
    await assert.rejects(c.mutate('project.create', { name: '   ' }), { code: 'BAD_REQUEST' });
    assert.equal((await c.mutate('project.update', { projectId: made.id, name: 'Orchard' })).name, 'Orchard');
    await assert.rejects(mate.mutate('project.update', { projectId: made.id, name: 'Mine' }), { code: 'FORBIDDEN' });
    // The teammate is a member of the shared "Launch plan" but not its owner.
    await assert.rejects(mate.mutate('project.delete', { projectId: projects.launch }), { code: 'FORBIDDEN' });
    await c.mutate('project.delete', { projectId: made.id });
    assert.ok(!(await c.query('project.list', {})).some((p) => p.id === made.id));
    await assert.rejects(c.query('project.members', { projectId: made.id }), { code: 'NOT_FOUND' });
  }));

test('a deleted todo is gone from reads and comes back with its status on restore', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED));
    await control('model.seed');
    const todo = [...store.todos.values()].find((t) => t.content === 'Fix the broken link in the footer');
    const status = todo.status;
    await c.mutate('todo.delete', { todoId: todo.id });
    await assert.rejects(c.query('todo.get', { todoId: todo.id }), { code: 'NOT_FOUND' });
    await assert.rejects(c.mutate('todo.delete', { todoId: todo.id }), { code: 'NOT_FOUND' });
    assert.equal((await c.mutate('todo.restore', { todoId: todo.id })).status, status);
    assert.equal((await c.query('todo.get', { todoId: todo.id })).status, status);
    await assert.rejects(c.mutate('todo.restore', { todoId: todo.id }), { code: 'NOT_FOUND' }, 'only a deleted todo is restored');
  }));

test("a machine is renamed by its owner; someone else's is not found", () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const mate = rpc(await signIn(MATE), 'tab-mate');
    await control('model.seed');
    const [device] = await c.query('device.list', {});
    assert.equal((await c.mutate('device.rename', { id: device.id, name: ' Studio PC ' })).name, 'Studio PC');
    assert.equal((await c.query('device.list', {})).find((d) => d.id === device.id).name, 'Studio PC');
    await assert.rejects(mate.mutate('device.rename', { id: device.id, name: 'Mine' }), { code: 'NOT_FOUND' });
    await assert.rejects(c.mutate('device.rename', { id: device.id, name: '' }), { code: 'BAD_REQUEST' });
  }));
