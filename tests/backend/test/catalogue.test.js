// The procedures screens reach less often: sharing a project, a project's files, editing a sent
// message, the brand voice, the cloud computer, Meta pages and a device's sharing and upkeep.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

const MATE = 'teammate@quellmoth.test';

test('a project is shared by its owner: a known address joins, another is invited', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const mate = rpc(await signIn(MATE), 'tab-mate');
    await control('model.seed');
    const own = await c.mutate('project.create', { name: 'Garden' });
    const joined = await c.mutate('project.share', { projectId: own.id, email: ' Teammate@Quellmoth.test ' });
    assert.equal(joined.invited, false);
    assert.ok((await mate.query('project.list', {})).some((p) => p.id === own.id), 'the teammate sees the project');
    assert.deepEqual(await c.mutate('project.share', { projectId: own.id, email: 'new@elsewhere.test', role: 'viewer' }), { member: null, invited: true });
    for (const [who, input, code] of [
      [c, { projectId: own.id, email: MATE }, 'CONFLICT'],
      [mate, { projectId: own.id, email: 'x@y.test' }, 'FORBIDDEN'],
      [c, { projectId: own.id, email: 'not an address' }, 'BAD_REQUEST'],
      [c, { projectId: own.id, email: 'a@b.test', role: 'owner' }, 'BAD_REQUEST'],
    ]) {
      await assert.rejects(who.mutate('project.share', input), { code }, JSON.stringify(input));
    }
  }));

test("a project's files: folders, content, a folder deleted with what is in it, and the usage", () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const mate = rpc(await signIn(MATE), 'tab-mate');
    await control('model.seed');
    const { id: projectId } = await c.mutate('project.create', { name: 'Files' });
    await c.mutate('resource.createFolder', { projectId, name: 'notes' });
    await c.mutate('resource.putContent', { projectId, uri: 'notes/today.md', content: 'héllo' });
    await c.mutate('resource.putContent', { projectId, uri: 'readme.md', content: 'top' });
    assert.deepEqual((await c.query('resource.list', { projectId })).map((e) => [e.name, e.kind]), [['notes', 'folder'], ['readme.md', 'file']]);
    assert.equal(await c.query('resource.getContent', { projectId, uri: 'notes/today.md' }), 'héllo');
    assert.equal((await c.query('resource.storageUsage', {})).usedBytes, 9, 'bytes, not characters');
    for (const [name, input, code] of [
      ['createFolder', { projectId, name: 'a/b' }, 'BAD_REQUEST'],
      ['createFolder', { projectId, name: 'notes' }, 'CONFLICT'],
      ['putContent', { projectId, uri: 'missing/x.md', content: '' }, 'NOT_FOUND'],
      ['putContent', { projectId, uri: 'notes', content: '' }, 'BAD_REQUEST'],
      ['delete', { projectId, uri: 'nothing' }, 'NOT_FOUND'],
    ]) {
      await assert.rejects(c.mutate(`resource.${name}`, input), { code }, `${name} ${JSON.stringify(input)}`);
    }
    await assert.rejects(mate.query('resource.list', { projectId }), { code: 'FORBIDDEN' });
    await c.mutate('resource.delete', { projectId, uri: 'notes' });
    assert.equal(await c.query('resource.getContent', { projectId, uri: 'notes/today.md' }), null);
    assert.equal((await c.query('resource.storageUsage', {})).usedBytes, 3);
  }));

test("a user's own message is edited; the agent's is not", () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED));
    await control('model.seed');
    // A seeded todo the agent has answered in.
    const todo = [...store.todos.values()].find((t) => (store.messages.get(t.id) ?? []).some((m) => m.role !== 'user') && t.status !== 'DELETED');
    const sent = await c.mutate('todo.addMessage', { todoId: todo.id, projectId: todo.projectId, content: 'first try' });
    assert.equal((await c.mutate('todo.updateMessage', { todoId: todo.id, messageId: sent.id, content: ' second try ' })).content, 'second try');
    const reply = store.messages.get(todo.id).find((m) => m.role !== 'user');
    assert.ok(reply, 'the seeded todo has an agent message');
    await assert.rejects(c.mutate('todo.updateMessage', { todoId: todo.id, messageId: reply.id, content: 'mine now' }), { code: 'FORBIDDEN' });
    await assert.rejects(c.mutate('todo.updateMessage', { todoId: todo.id, messageId: sent.id, content: '  ' }), { code: 'BAD_REQUEST' });
    await assert.rejects(c.mutate('todo.updateMessage', { todoId: todo.id, messageId: 'no-such', content: 'x' }), { code: 'NOT_FOUND' });
  }));

test('the brand voice: one business context per project, its sources and refinements', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    await control('model.seed');
    const { id: projectId } = await c.mutate('project.create', { name: 'Bakery' });
    await assert.rejects(c.mutate('businessContext.update', { projectId, updates: { name: 'x' } }), { code: 'NOT_FOUND' });
    await c.mutate('businessContext.create', { projectId, name: 'Nova Bakery', website: 'https://bakery.example' });
    await assert.rejects(c.mutate('businessContext.create', { projectId, name: 'Again' }), { code: 'CONFLICT' });
    const source = await c.mutate('businessContext.collectVoiceSource', { projectId, url: 'https://bakery.example/about' });
    assert.equal((await c.query('businessContext.voiceSources', { projectId })).length, 1);
    await c.mutate('businessContext.refineBrandVoice', { projectId, instructions: 'Warm, short sentences.' });
    assert.deepEqual(await c.query('project.getBrand', { projectId }), { name: 'Nova Bakery', website: 'https://bakery.example', brandVoice: 'Warm, short sentences.' });
    await c.mutate('businessContext.removeVoiceSource', { projectId, sourceId: source.id });
    await assert.rejects(c.mutate('businessContext.collectVoiceSource', { projectId, url: 'javascript:alert(1)' }), { code: 'BAD_REQUEST' });
    await c.mutate('businessContext.delete', { projectId });
    assert.equal(await c.query('project.getBrand', { projectId }), null);
  }));

test('the cloud computer, Meta pages and a device shared and given a new browser token', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    await control('model.seed');
    const [cloud] = await c.query('device.cloud', {});
    await assert.rejects(c.mutate('sandbox.create', {}), { code: 'CONFLICT' }, 'one cloud computer each');
    await c.mutate('sandbox.delete', { id: cloud.id });
    assert.equal((await c.mutate('sandbox.create', { kind: 'lite' })).status, 'STARTING');

    await assert.rejects(c.query('metaOauth.pages', {}), { code: 'PRECONDITION_FAILED' });
    const { state } = await c.mutate('metaOauth.start', {});
    assert.deepEqual(await c.query('metaOauth.status', { state }), { connected: false, pending: true });
    assert.equal((await control('metaOauth.approve')).approved, 1);
    assert.equal((await c.query('metaOauth.pages', {}))[0].name, 'Nova Bakery');
    await c.mutate('metaOauth.disconnect', {});
    assert.equal((await c.query('metaOauth.status', {})).connected, false);

    const [device] = await c.query('device.list', {});
    await c.mutate('device.share', { id: device.id, email: 'Friend@Example.test' });
    assert.deepEqual((await c.query('device.access', { id: device.id })).sharedWith, ['friend@example.test']);
    await c.mutate('device.unshare', { id: device.id, email: 'friend@example.test' });
    const first = await c.mutate('device.rotateCdpToken', { id: device.id });
    const second = await c.mutate('device.rotateCdpToken', { id: device.id });
    assert.match(first.token, /^[0-9a-f]{32}$/);
    assert.notEqual(first.token, second.token);
    await assert.rejects(c.mutate('device.setWallpaperMode', { id: device.id, mode: 'disco' }), { code: 'BAD_REQUEST' });
  }));
