import { test } from 'node:test';
import assert from 'node:assert/strict';
import { registerFrontend } from '../model/store.js';
import { SEED, until, withBackend } from './harness.js';

const MATE = 'teammate@quellmoth.test';
const uuid = () => crypto.randomUUID();

test('todo.list pages by cursor and narrows by search, starred, people and private todos', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED));
    const { projects, users } = await control('model.seed');
    await control('board.addTodos', { count: 450, groups: 3 });
    const first = await c.query('todo.list', { projectId: projects.launch, limit: 400 });
    assert.equal(first.items.length, 400);
    const second = await c.query('todo.list', { projectId: projects.launch, limit: 400, cursor: first.nextCursor });
    assert.equal(second.nextCursor, null);
    assert.equal(new Set([...first.items, ...second.items].map((t) => t.id)).size, first.total);
    const list = (input) => c.query('todo.list', { projectId: projects.launch, limit: 1000, ...input }).then((p) => p.items.map((t) => t.content));
    assert.deepEqual(await list({ search: 'INTERVIEW' }), ['Draft interview questions for early users']);
    assert.deepEqual(await list({ starredOnly: true }), ['Draft interview questions for early users']);
    const mates = await list({ contributorIds: [users[1].id] });
    assert.equal(mates.length, 4);
    assert.ok(mates.includes('Fix the broken link in the footer'));
    const mine = [...store.todos.values()].find((t) => t.content === 'Compress the hero images');
    mine.privateOwnerId = users[0].id;
    assert.equal((await list({ search: 'hero' })).length, 0, 'a private todo only with includePrivate');
    assert.equal((await list({ search: 'hero', includePrivate: true })).length, 1);
    const other = rpc(await signIn(MATE), 'tab-mate');
    const theirs = await other.query('todo.list', { projectId: projects.launch, limit: 1000, search: 'hero', includePrivate: true });
    assert.equal(theirs.items.length, 0, 'never someone else\'s private todo');
    await assert.rejects(c.query('todo.list', { projectId: projects.launch, limit: 5000 }), { code: 'BAD_REQUEST' });
  }));

test('groups carry their totals; upsert, a held reorder and suggestions', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    const projectId = projects.launch;
    const groups = await c.query('project.groups', { projectId });
    assert.deepEqual(groups[0], { slug: 'Research', name: 'Research', description: '', pinned: false, archived: false, order: 0, total: 3 });
    await c.mutate('project.upsertGroup', { projectId, slug: 'c-1a2b', name: 'Ops', order: 9 });
    await c.mutate('project.upsertGroup', { projectId, slug: 'Website', pinned: true });
    const after = await c.query('project.groups', { projectId });
    assert.deepEqual(after.map((g) => [g.slug, g.pinned, g.order]).slice(1, 2), [['Website', true, 1]]);
    assert.deepEqual(after.at(-1), { slug: 'c-1a2b', name: 'Ops', description: '', pinned: false, archived: false, order: 9, total: 0 });

    await control('board.holdReorder');
    let answered = false;
    const saving = c.mutate('project.reorderGroups', { projectId, slugs: ['Release', 'Research'] }).then((r) => ((answered = true), r));
    // The call has arrived and is held: its order is recorded, the reply waits.
    await until(async () => (await control('board.reorders')).reorders.length > 0, 'the held call recorded');
    assert.equal(answered, false);
    await control('board.releaseReorder');
    assert.deepEqual(await saving, { ok: true });
    const ordered = await c.query('project.groups', { projectId });
    assert.deepEqual(ordered.map((g) => g.slug).slice(0, 3), ['Release', 'Research', 'Website']);

    const { slugs } = await c.mutate('project.suggestGroups', { projectId, texts: ['Update the website footer', 'Something else', 'Old ideas'] });
    assert.deepEqual(slugs, ['Website', null, null], 'archived groups are never suggested');
    await assert.rejects(c.mutate('project.suggestGroups', { projectId, texts: ['x'.repeat(8001)] }), { code: 'BAD_REQUEST' });
  }));

test('creating, starting, dismissing and moving todos push what a board listens to', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED), 'tab-a');
    const { projects, users } = await control('model.seed');
    const projectId = projects.launch;
    const got = [];
    registerFrontend(store, 'tab-a', { userId: users[0].id, send: (m) => got.push(m) });
    await c.mutate('project.subscribe', { projectId });
    const todoId = uuid();
    const paused = await c.mutate('project.createTodo', { projectId, todoId, content: 'Write the FAQ', groupTag: 'Website', scheduledTimestamp: 8.64e15 });
    assert.deepEqual([paused.id, paused.status, paused.groupTag], [todoId, 'PAUSED', 'Website']);
    const now = await c.mutate('project.createTodo', { projectId, todoId: uuid(), content: 'Now' });
    assert.equal(now.status, 'TODO');
    await assert.rejects(c.mutate('project.createTodo', { projectId, todoId: 'not-a-uuid', content: 'x' }), { code: 'BAD_REQUEST' });
    await c.mutate('todo.update', { todoId, groupTag: 'Release' });
    await c.mutate('todo.update', { todoId, groupTag: 'Release' });
    await c.mutate('todo.updateAndStart', { todoId, agentSettings: 'agent-1' });
    await c.mutate('todo.updateStatus', { todoId: now.id, status: 'DISMISSED' });
    assert.deepEqual(
      got.map((m) => [m.type, m.payload.todo?.content ?? m.payload.status, m.payload.groupTag ?? null]),
      [
        ['todo:new', 'Write the FAQ', null],
        ['todo:new', 'Now', null],
        ['project:status', 'PAUSED', 'Release'],
        ['project:status', 'TODO', 'Release'],
        ['project:status', 'DISMISSED', null],
      ],
      'a move that changes nothing pushes nothing',
    );
  }));

test('the emergency stop: scopes, who may press and resume, and what it stops', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const owner = rpc(await signIn(SEED), 'tab-a');
    const mate = rpc(await signIn(MATE), 'tab-b');
    const { projects, users } = await control('model.seed');
    const projectId = projects.launch;
    const got = [];
    registerFrontend(store, 'tab-a', { userId: users[0].id, send: (m) => got.push(m) });
    await owner.mutate('project.subscribe', { projectId });
    await assert.rejects(mate.mutate('project.pressKillSwitch', { projectId, scope: 'project' }), { code: 'FORBIDDEN' });
    await mate.mutate('project.pressKillSwitch', { projectId, scope: 'user' });
    const statuses = () => Object.fromEntries([...store.todos.values()].filter((t) => t.projectId === projectId).map((t) => [t.content, t.status]));
    assert.equal(statuses()['Set up an uptime check for the website'], 'CANCELLED', "the teammate's running todo stops");
    assert.equal(statuses()['Survey three competitors and summarise their pricing pages'], 'RUNNING', "the owner's keeps working");
    assert.equal((await owner.query('project.list')).find((p) => p.id === projectId).killSwitch.scope, 'user');
    await assert.rejects(mate.mutate('project.pressKillSwitch', { projectId, scope: 'user' }), { code: 'CONFLICT' });
    // The owner may widen a user-scope stop to the whole project; then only the owner resumes.
    await owner.mutate('project.pressKillSwitch', { projectId, scope: 'project' });
    assert.equal(statuses()['Survey three competitors and summarise their pricing pages'], 'CANCELLED');
    const blocked = await owner.mutate('project.createTodo', { projectId, todoId: uuid(), content: 'While stopped' });
    assert.equal(blocked.status, 'PAUSED', 'nothing new starts');
    await assert.rejects(owner.mutate('todo.updateAndStart', { todoId: blocked.id }), { code: 'FORBIDDEN' });
    await assert.rejects(mate.mutate('project.releaseKillSwitch', { projectId }), { code: 'FORBIDDEN' });
    await owner.mutate('project.releaseKillSwitch', { projectId });
    assert.equal((await owner.query('project.list')).find((p) => p.id === projectId).killSwitch, null);
    assert.equal(got.filter((m) => m.type === 'project:kill_switch').length, 3);
  }));

test('waits and board cards: listed for their owner, changes pushed', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED), 'tab-a');
    const { projects, users } = await control('model.seed');
    const projectId = projects.launch;
    const waits = await c.query('wait.list');
    assert.deepEqual(waits.map((w) => [w.repeat, w.hasWebhook]), [[false, false], [true, true]]);
    assert.ok(waits.every((w) => w.waitId && w.todoId && w.nextFireAt > Date.now()));
    assert.deepEqual(await rpc(await signIn(MATE), 'tab-b').query('wait.list'), []);
    const got = [];
    registerFrontend(store, 'tab-a', { userId: users[0].id, send: (m) => got.push(m) });
    await c.mutate('project.subscribe', { projectId });
    const { id } = await control('board.addSurface', { ref: 'quellmoth:resource/chart', title: 'Signups', group: 'Research' });
    assert.deepEqual((await c.query('project.surfaces', { projectId })).map((x) => [x.id, x.group]), [[id, 'Research']]);
    await c.mutate('project.deleteSurface', { projectId, surfaceId: id });
    await assert.rejects(c.mutate('project.deleteSurface', { projectId, surfaceId: id }), { code: 'NOT_FOUND' });
    assert.deepEqual(got.map((m) => m.type), ['project:surfaces_updated', 'project:surfaces_updated']);
  }));
