import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

const auth = (base, token, path, body = {}) =>
  fetch(`${base}/api/auth${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', origin: 'http://127.0.0.1:3001', authorization: `Bearer ${token}` },
    body: JSON.stringify(body),
  });

test('account: name update and other sessions revoked through Better Auth, an injected auth failure, export, deletion', () =>
  withBackend(async ({ base, control, signIn, rpc }) => {
    const token = await signIn(SEED);
    const other = await signIn(SEED);
    const c = rpc(token);
    assert.equal((await auth(base, token, '/update-user', { name: 'Nova N.' })).status, 200);
    assert.equal((await c.query('user.profile')).user.name, 'Nova N.');

    await control('web.fail', { path: '/update-user' });
    const refused = await auth(base, token, '/update-user', { name: 'Never' });
    assert.equal(refused.status, 500);
    assert.equal((await c.query('user.profile')).user.name, 'Nova N.', 'the failed call changed nothing');
    assert.equal((await auth(base, token, '/update-user', { name: 'Nova' })).status, 200, 'a fault is used once');

    assert.equal((await auth(base, token, '/revoke-other-sessions')).status, 200);
    await assert.rejects(rpc(other).query('user.profile'), { code: 'UNAUTHORIZED' });

    const data = await c.mutate('user.exportData');
    assert.equal(data.user.email, SEED);
    assert.ok(data.projects.some((p) => p.name === 'Launch plan' && p.todos.length > 0));

    await c.mutate('todo.reportAiOutput', { details: '  it made up a price  ' });
    await assert.rejects(c.mutate('todo.reportAiOutput', { details: '   ' }), { code: 'BAD_REQUEST' });

    await c.mutate('user.deleteAccount');
    await assert.rejects(c.query('user.profile'), { code: 'UNAUTHORIZED' });
    assert.equal((await control('web.sessions')).users.includes(SEED), false);
  }));

test('API keys: create, list, default, delete, refusals', () =>
  withBackend(async ({ signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const made = await c.mutate('apiKey.create', { name: 'zapier' });
    assert.match(made.apiKey, /^qm_[0-9a-f]{32}$/);
    const listed = await c.query('apiKey.list');
    assert.deepEqual(listed.map((k) => [k.name, k.isDefault]), [['default', true], ['zapier', false]]);
    await c.mutate('apiKey.setDefault', { name: 'zapier' });
    assert.equal((await c.query('apiKey.getDefault')).apiKey, made.apiKey);
    await c.mutate('apiKey.delete', { name: 'default' });
    assert.deepEqual((await c.query('apiKey.list')).map((k) => k.name), ['zapier']);
    for (const [input, code] of [[{ name: '' }, 'BAD_REQUEST'], [{ name: 'x'.repeat(33) }, 'BAD_REQUEST'], [{ name: 'zapier' }, 'CONFLICT']]) {
      await assert.rejects(c.mutate('apiKey.create', input), { code }, JSON.stringify(input));
    }
    await c.mutate('apiKey.create', { name: 'x'.repeat(32) });
    await assert.rejects(c.mutate('apiKey.delete', { name: 'gone' }), { code: 'NOT_FOUND' });
  }));

test('registry: templates by category, packs, likes, suggestions; starting a template in both forms', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED));
    const { projects } = await control('model.seed');
    const all = await c.query('todoRegistry.listTemplates', { category: 'all' });
    assert.ok(all.length >= 5 && all.every((t) => Array.isArray(t.categories) && Array.isArray(t.requirements)));
    assert.deepEqual((await c.query('todoRegistry.listTemplates', { category: 'seo' })).map((t) => t.id), ['seo-audit']);
    const packs = await c.query('todoRegistry.listPacks');
    assert.ok(packs.every((p) => p.todoIds.every((id) => all.some((t) => t.id === id))));
    const meta = await c.query('todoRegistry.getAllTemplateMeta');
    assert.equal(meta['seo-audit'].suggested, true);

    const before = (await c.query('todoRegistry.getAllStats'))['seo-audit'];
    assert.deepEqual(await c.mutate('todoRegistry.toggleLike', { templateId: 'seo-audit' }), { likes: before.likes + 1, isLiked: true });
    assert.deepEqual(await c.mutate('todoRegistry.toggleLike', { templateId: 'seo-audit' }), { likes: before.likes, isLiked: false });
    await assert.rejects(c.mutate('todoRegistry.toggleLike', { templateId: 'nope' }), { code: 'NOT_FOUND' });

    const byId = await c.mutate('project.startFromTemplate', { projectId: projects.launch, specId: 'seo-audit', scheduledTimestamp: 0 });
    const agent = store.agents.get(byId.agentSettingsId);
    assert.deepEqual([agent.name, agent.privatePrompt, byId.projectId], ['SEO Auditor', true, projects.launch]);
    const again = await c.mutate('project.startFromTemplate', { projectId: projects.launch, specId: 'seo-audit', scheduledTimestamp: 0 });
    assert.equal(again.agentSettingsId, agent.id, 'the template\'s agent is made once');

    const edited = await c.mutate('project.startFromTemplate', {
      projectId: projects.launch,
      systemMessage: 'Be brief.',
      content: 'Audit only the pricing page',
      agentName: 'SEO Auditor',
      groupTag: 'Growth',
      scheduledTimestamp: 0,
    });
    assert.deepEqual([edited.content, edited.groupTag], ['Audit only the pricing page', 'Growth']);
    for (const input of [{ projectId: projects.launch }, { projectId: projects.launch, specId: 'seo-audit', content: 'both', systemMessage: '', agentName: 'a' }]) {
      await assert.rejects(c.mutate('project.startFromTemplate', input), { code: 'BAD_REQUEST' }, JSON.stringify(input));
    }
    await assert.rejects(c.mutate('project.startFromTemplate', { projectId: projects.launch, specId: 'nope' }), { code: 'NOT_FOUND' });

    await c.mutate('businessContext.restartSetup', { projectId: projects.launch });
    assert.equal(await c.query('businessContext.get', { projectId: projects.launch }), null);
  }));

test("business context: made once per project, changed by its members, refused input and strangers, gone on restart", () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const { projects } = await control('model.seed');
    const c = rpc(await signIn(SEED));
    const projectId = projects.personal;
    assert.equal(await c.query('businessContext.get', { projectId }), null);
    await assert.rejects(c.mutate('businessContext.update', { projectId, updates: { name: 'x' } }), { code: 'NOT_FOUND' });
    const made = await c.mutate('businessContext.create', { projectId, name: '  Nova at home  ', brandVoice: 'Dry' });
    assert.deepEqual([made.name, made.description, made.brandVoice], ['Nova at home', '', 'Dry']);
    await assert.rejects(c.mutate('businessContext.create', { projectId, name: 'Again' }), { code: 'CONFLICT' });
    const changed = await c.mutate('businessContext.update', { projectId, updates: { description: 'Home chores' } });
    assert.deepEqual([changed.name, changed.description, changed.brandVoice], ['Nova at home', 'Home chores', 'Dry']);
    for (const input of [
      { projectId, updates: {} },
      { projectId, updates: { name: '   ' } },
      { projectId, updates: { brandVoice: 'x'.repeat(4001) } },
      { projectId, updates: { owner: 'someone' } },
    ]) {
      await assert.rejects(c.mutate('businessContext.update', input), { code: 'BAD_REQUEST' }, JSON.stringify(input).slice(0, 80));
    }
    assert.equal((await c.query('businessContext.get', { projectId })).description, 'Home chores', 'the refusals changed nothing');

    // Only the project's members: the teammate is none of "Personal".
    const mate = rpc(await signIn('teammate@quellmoth.test'));
    await assert.rejects(mate.query('businessContext.get', { projectId }), { code: 'FORBIDDEN' });
    await assert.rejects(mate.mutate('businessContext.update', { projectId, updates: { name: 'Mine' } }), { code: 'FORBIDDEN' });

    await c.mutate('businessContext.restartSetup', { projectId });
    assert.equal(await c.query('businessContext.get', { projectId }), null);
    assert.ok(await c.mutate('businessContext.create', { projectId, name: 'Fresh' }), 'made again after the restart');
  }));
