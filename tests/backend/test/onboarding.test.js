import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

test('onboarding: a new user has no document yet, links the set-up todo, and only a todo of its own', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const fresh = await control('onboarding.newUser', { email: 'arrival@quellmoth.test' });
    const c = rpc(await signIn('arrival@quellmoth.test'));
    assert.deepEqual(await c.query('onboarding.get'), { completed: false, todoId: null, updatedAt: null });
    assert.deepEqual((await c.query('project.list')).map((p) => [p.id, p.todoCount]), [[fresh.projectId, 0]]);
    assert.ok((await c.query('agentSettings.list')).some((a) => a.id === fresh.setupAgentId && a.isSetupAgent));

    const todoId = crypto.randomUUID();
    await c.mutate('project.createTodo', { projectId: fresh.projectId, todoId, content: 'Set up', agentSettings: fresh.setupAgentId });
    const linked = await c.mutate('onboarding.update', { todoId });
    assert.equal(linked.todoId, todoId);
    assert.equal(linked.completed, false);
    assert.equal((await c.mutate('onboarding.update', { completed: true })).todoId, todoId, 'a patch keeps what it does not name');
    assert.equal((await control('onboarding.documents')).documents[fresh.userId].completed, true);

    const seeded = rpc(await signIn(SEED));
    assert.equal((await seeded.query('onboarding.get')).completed, true, 'the seeded user went through the set-up');
    for (const [input, code] of [
      [{}, 'BAD_REQUEST'],
      [{ completed: 'yes' }, 'BAD_REQUEST'],
      [{ todoId: 'not-a-uuid' }, 'BAD_REQUEST'],
      [{ completed: false, extra: 1 }, 'BAD_REQUEST'],
      [{ todoId: crypto.randomUUID() }, 'NOT_FOUND'],
      [{ todoId }, 'FORBIDDEN'],
    ]) {
      await assert.rejects(seeded.mutate('onboarding.update', input), { code }, JSON.stringify(input));
    }
    assert.equal((await seeded.mutate('onboarding.update', { completed: false, todoId: null })).todoId, null);
    await assert.rejects(control('onboarding.newUser', { email: SEED }), /exists already/);
  }));
