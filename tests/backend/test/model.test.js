import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';
import { registerFrontend } from '../model/store.js';

test('the seeded user signs in with a code and finds a populated board', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    const profile = await c.query('user.profile');
    assert.equal(profile.user.email, SEED);
    assert.equal(profile.user.lastProjectId, projects.launch);
    const list = await c.query('project.list');
    assert.deepEqual(list.map((p) => p.name), ['Launch plan', 'Personal']);
    const members = await c.query('project.members', { projectId: projects.launch });
    assert.equal(members.length, 2, 'a shared project, so the people filter has someone to show');
    const groups = await c.query('project.groups', { projectId: projects.launch });
    assert.deepEqual(groups.map((g) => [g.slug, g.archived]), [['Research', false], ['Website', false], ['Release', false], ['Old ideas', true]]);
    const page = await c.query('todo.list', { projectId: projects.launch });
    assert.ok(page.items.length > 10, 'enough todos for every board view');
    const statuses = new Set(page.items.map((t) => t.status));
    for (const s of ['RUNNING', 'WAITING_FOR_USER', 'DONE', 'TODO', 'PAUSED', 'ERROR']) assert.ok(statuses.has(s), s);
    const activity = page.items.map((t) => t.lastActivityAt);
    assert.deepEqual(activity, [...activity].sort((a, b) => b - a), 'newest activity first');
    const running = page.items.find((t) => t.status === 'RUNNING' && t.groupTag === 'Research');
    const todo = await c.query('todo.get', { todoId: running.id, messageLimit: 1 });
    assert.equal(todo.messages.length, 1);
    assert.equal(todo.hasMoreMessages, true);
    assert.equal(todo.messages[0].blocks[0].kind, 'sh');
    assert.equal((await c.query('agentSettings.list')).length, 2);
    assert.deepEqual((await c.query('device.list')).map((d) => d.status), ['ONLINE']);
    assert.equal((await c.query('edge.list')).length, 1);
    assert.match((await c.query('apiKey.getDefault')).apiKey, /^qm_/);
  }));

test('pages, search, edits and refusals', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    const first = await c.query('todo.list', { projectId: projects.launch, limit: 5 });
    const rest = await c.query('todo.list', { projectId: projects.launch, limit: 50, cursor: first.nextCursor });
    assert.equal(first.nextCursor, 5);
    assert.equal(rest.nextCursor, null);
    assert.equal(new Set([...first.items, ...rest.items].map((t) => t.id)).size, first.total);
    const found = await c.query('todo.searchUnified', { query: 'PRICING', projectId: projects.launch });
    assert.deepEqual(found.todos.map((t) => t.content).sort(), ['Add a pricing table to the website', 'Survey three competitors and summarise their pricing pages']);
    assert.ok(found.hits.every((h) => h.projectId === projects.launch));
    const edited = await c.mutate('todo.update', { todoId: first.items[0].id, content: 'Renamed' });
    assert.equal(edited.content, 'Renamed');
    await assert.rejects(c.mutate('todo.updateStatus', { todoId: first.items[0].id, status: 'NOPE' }), { code: 'BAD_REQUEST' });
    // Another user sees none of it.
    const other = rpc(await signIn('someone@example.com'));
    assert.deepEqual(await other.query('project.list'), []);
    await assert.rejects(other.query('todo.list', { projectId: projects.launch }), { message: 'Unauthorized to view project', code: 'FORBIDDEN' });
    await assert.rejects(other.query('todo.get', { todoId: first.items[0].id }), { code: 'FORBIDDEN' });
    await assert.rejects(c.query('todo.list', { projectId: 'no-such-project' }), { message: 'Project not found', code: 'NOT_FOUND' });
  }));

test('subscriptions bind the tab\'s socket; status changes reach the tabs that watch', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const token = await signIn(SEED);
    const { projects, users } = await control('model.seed');
    const c = rpc(token, 'tab-a');
    await assert.rejects(c.mutate('project.subscribe', { projectId: projects.launch }), { message: 'WebSocket connection not found' });
    const got = { a: [], b: [] };
    registerFrontend(store, 'tab-a', { userId: users[0].id, send: (m) => got.a.push(m) });
    registerFrontend(store, 'tab-b', { userId: users[0].id, send: (m) => got.b.push(m) });
    assert.deepEqual(await c.mutate('project.subscribe', { projectId: projects.launch }), { ok: true });
    const { items } = await c.query('todo.list', { projectId: projects.launch });
    const snapshot = await c.mutate('todo.subscribe', { todoId: items[0].id });
    assert.equal(snapshot.id, items[0].id);
    assert.ok(Array.isArray(snapshot.messages));
    await c.mutate('todo.updateStatus', { todoId: items[0].id, status: 'DONE' });
    await control('model.setTodoStatus', { todoId: items[1].id, status: 'RUNNING' });
    assert.deepEqual(got.a.map((m) => [m.type, m.payload.todoId, m.payload.status]), [
      ['project:status', items[0].id, 'DONE'],
      ['project:status', items[1].id, 'RUNNING'],
    ]);
    assert.deepEqual(got.b, [], 'a tab that subscribed to nothing hears nothing');
    const pushed = await control('model.push', { userId: users[0].id, message: { type: 'NOTIFY', payload: { text: 'hi' } } });
    assert.equal(pushed.delivered, 2);
    assert.equal(got.b.at(-1).type, 'NOTIFY');
  }));

test('failures and delays are scripted per procedure and used up', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    await control('model.fail', { path: 'project.list', code: 'INTERNAL_SERVER_ERROR', message: 'down', times: 2 });
    for (let i = 0; i < 2; i++) await assert.rejects(c.query('project.list'), { message: 'down', code: 'INTERNAL_SERVER_ERROR' });
    assert.equal((await c.query('project.list')).length, 2);
    await control('model.fail', { path: '*', code: 'NOT_FOUND', message: 'Project not found', times: 'always' });
    await assert.rejects(c.query('edge.list'), { code: 'NOT_FOUND' });
    await assert.rejects(c.query('device.list'), { code: 'NOT_FOUND' });
    await control('model.clearFaults');
    // A delayed call answers after the others that were sent after it.
    await control('model.delay', { path: 'edge.list', ms: 1500 });
    const order = [];
    await Promise.all([c.query('edge.list').then(() => order.push('edge')), c.query('device.list').then(() => order.push('device'))]);
    assert.deepEqual(order, ['device', 'edge']);
  }));

test('a claim link previews its project once and gives the claimer a copy; shares and templates', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { projects, links } = await control('model.seed');
    const preview = await c.query('claim.preview', { token: links.claimToken });
    assert.deepEqual(preview, { seedProjectId: projects.starter, name: 'Starter: newsletter', gift: null, activationPackage: null });
    assert.ok(!(await c.query('project.list')).some((p) => p.id === projects.starter), 'the seed is not the claimer\'s');
    const { newProjectId } = await c.mutate('claim.redeem', { token: links.claimToken });
    const mine = await c.query('project.list');
    assert.ok(mine.some((p) => p.id === newProjectId && p.name === 'Starter: newsletter'));
    const copied = await c.query('todo.list', { projectId: newProjectId });
    assert.equal(copied.items.length, 3);
    assert.ok(copied.items.every((t) => t.status === 'TODO' && t.groupTag === 'Setup'));
    // Used up: both calls refuse it the same way; a fresh link works.
    await assert.rejects(c.query('claim.preview', { token: links.claimToken }), { code: 'NOT_FOUND' });
    await assert.rejects(c.mutate('claim.redeem', { token: links.claimToken }), { code: 'NOT_FOUND' });
    const { token } = await control('model.addClaim', {});
    assert.equal((await c.query('claim.preview', { token })).seedProjectId, projects.starter);
    await assert.rejects(c.query('claim.preview', { token: '' }), { code: 'BAD_REQUEST' });

    assert.match((await c.query('share.get', { id: links.shareId })).text, /podcasts/);
    await assert.rejects(c.query('share.get', { id: 'nope' }), { code: 'NOT_FOUND', message: 'Share not found' });
    const all = await c.query('todoRegistry.listTemplates', { category: 'all' });
    assert.deepEqual(all.map((t) => t.id), links.templateIds);
    assert.deepEqual((await c.query('todoRegistry.listTemplates', { category: 'writing' })).map((t) => t.id), ['weekly-report']);
  }));

test('a project on offer through an open claim can be looked at by anyone signed in, not changed', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const { projects } = await control('model.seed');
    const c = rpc(await signIn('visitor@example.com'));
    const page = await c.query('todo.list', { projectId: projects.starter });
    assert.ok(page.items.length > 0);
    assert.equal((await c.query('project.members', { projectId: projects.starter })).length, 1);
    await assert.rejects(c.mutate('todo.update', { todoId: page.items[0].id, content: 'mine now' }), { code: 'FORBIDDEN' });
  }));

test('a scripted failure can be limited to calls with given input values', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    await control('model.fail', { path: 'project.groups', match: { projectId: projects.personal }, code: 'NOT_FOUND', message: 'gone' });
    assert.equal((await c.query('project.groups', { projectId: projects.launch })).length, 4);
    await assert.rejects(c.query('project.groups', { projectId: projects.personal }), { message: 'gone' });
    assert.deepEqual(await c.query('project.groups', { projectId: projects.personal }), []);
  }));

test('agents: create, update, reorder, the global defaults, a template agent, the last one kept', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const [first, second] = await c.query('agentSettings.list');
    const made = await c.mutate('agentSettings.create', { name: 'Reviewer' });
    assert.deepEqual((await c.query('agentSettings.list')).map((a) => a.name), ['Quellmoth Agent', 'Setup Agent', 'Reviewer']);
    const rules = { allow: ['device:READ'], ask: [], deny: ['device:BASH(cmd: rm *)'] };
    await c.mutate('agentSettings.update', { agentSettingsId: made.id, updates: { permissions: rules, devicesConfig: { x: { enabled: 'auto' } } } });
    assert.deepEqual((await c.query('agentSettings.get', { agentSettingsId: made.id })).permissions, rules);
    await assert.rejects(c.mutate('agentSettings.update', { agentSettingsId: made.id, updates: { devicesConfig: { x: { enabled: 'sometimes' } } } }), { code: 'BAD_REQUEST' });
    await assert.rejects(c.mutate('agentSettings.update', { agentSettingsId: made.id, updates: { owner: 'me' } }), { code: 'BAD_REQUEST' });

    await assert.rejects(c.mutate('agentSettings.reorder', { agentSettingsIds: [made.id, first.id] }), { code: 'BAD_REQUEST' });
    await c.mutate('agentSettings.reorder', { agentSettingsIds: [made.id, first.id, second.id] });
    assert.deepEqual((await c.query('agentSettings.list')).map((a) => a.id), [made.id, first.id, second.id]);

    await c.mutate('agentSettings.updateGlobal', { systemMessage: 'Be brief.', permissions: rules });
    assert.equal((await c.query('agentSettings.getGlobal')).systemMessage, 'Be brief.');

    const { links } = await control('model.seed');
    const spec = await c.mutate('agentSettings.ensureForSpec', { specId: links.templateIds[0] });
    assert.equal((await c.mutate('agentSettings.ensureForSpec', { specId: links.templateIds[0] })).id, spec.id, 'made once');

    const { edges, todos } = await control('model.dump');
    const edge = await c.mutate('agentSettings.updateEdgeMCPConfig', {
      agentSettingsId: made.id, edgeId: edges[0].id, mcpName: 'quelmo_edge', config: { workspacePaths: ['/src'] },
    });
    assert.deepEqual(edge.edgesMcpConfigs[edges[0].id].quelmo_edge.workspacePaths, ['/src']);

    const todo = todos[0];
    assert.equal((await c.mutate('todo.updateAgentMapping', { todoId: todo.id, agentSettingsId: made.id })).agentSettingsId, made.id);
    const [device] = await c.query('device.list');
    assert.deepEqual((await c.mutate('device.setWorkspacePaths', { id: device.id, paths: ['/a', '/b', '/a'] })).workspacePaths, ['/a', '/b']);
    assert.equal((await c.query('device.cloud')).length, 1);

    for (const a of (await c.query('agentSettings.list')).slice(1)) await c.mutate('agentSettings.delete', { agentSettingsId: a.id });
    const [last] = await c.query('agentSettings.list');
    await assert.rejects(c.mutate('agentSettings.delete', { agentSettingsId: last.id }), { message: 'Cannot delete the last agent.' });
    // Someone else's agent is not found.
    const other = rpc(await signIn('teammate@quellmoth.test'), 'tab-2');
    await assert.rejects(other.query('agentSettings.get', { agentSettingsId: last.id }), { code: 'NOT_FOUND' });
  }));
