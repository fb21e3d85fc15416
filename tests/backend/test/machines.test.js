import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

test('machines: online state and folders, folders saved through edge.update, refusals', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const { device: desk, edge: deskEdge } = await control('devices.add', { name: 'desk', workspacePaths: ['/srv/a'] });
    await control('devices.setStatus', { deviceId: desk.id, status: 'OFFLINE' });
    const devices = await c.query('device.list');
    assert.deepEqual(devices.map((d) => [d.name, d.status]), [['nova-laptop', 'ONLINE'], ['desk', 'OFFLINE']]);
    const edges = await c.query('edge.list');
    assert.deepEqual(edges.map((e) => [e.name, e.status, e.workspacepaths]), [
      ['nova-laptop', 'ONLINE', ['/home/nova/projects/launch']],
      ['desk', 'OFFLINE', ['/srv/a']],
    ]);

    const saved = await c.mutate('edge.update', { edgeId: deskEdge.id, updates: { workspacepaths: ['/srv/a', '/srv/b', '/srv/a'] } });
    assert.deepEqual(saved.workspacepaths, ['/srv/a', '/srv/b']);
    assert.deepEqual((await c.query('device.list')).find((d) => d.id === desk.id).workspacePaths, ['/srv/a', '/srv/b']);
    for (const updates of [{ workspacepaths: ['relative/path'] }, { workspacepaths: ['/a\0b'] }, { color: 'red' }]) {
      await assert.rejects(c.mutate('edge.update', { edgeId: deskEdge.id, updates }), { code: 'BAD_REQUEST' }, JSON.stringify(updates));
    }
    assert.equal((await c.mutate('edge.update', { edgeId: deskEdge.id, updates: { workspacepaths: ['C:\\work'] } })).workspacepaths[0], 'C:\\work');
    const other = rpc(await signIn('someone@example.com'));
    await assert.rejects(other.mutate('edge.update', { edgeId: deskEdge.id, updates: { name: 'mine' } }), { code: 'NOT_FOUND', message: 'Edge not found' });
  }));

test('agents: create, a machine\'s folders in the quelmo_edge configuration, the project\'s agent', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const [edge] = await c.query('edge.list');
    const before = await c.query('agentSettings.list');
    const agent = await c.mutate('agentSettings.create', { name: 'launch' });
    assert.equal(agent.name, 'launch');
    assert.equal((await c.mutate('agentSettings.create')).name, 'New Agent');
    const list = await c.query('agentSettings.list');
    assert.deepEqual(list.slice(0, before.length + 1).map((a) => a.id), [...before.map((a) => a.id), agent.id], 'appended');
    await assert.rejects(c.mutate('agentSettings.create', { name: '' }), { code: 'BAD_REQUEST' });

    const config = { agentSettingsId: agent.id, edgeId: edge.id, mcpName: 'quelmo_edge', config: { workspacePaths: ['/w/one', '/w/two'] } };
    const updated = await c.mutate('agentSettings.updateEdgeMCPConfig', config);
    assert.deepEqual(updated.edgesMcpConfigs[edge.id], { enabled: true, deviceType: 'bridge', quelmo_edge: { workspacePaths: ['/w/one', '/w/two'] } });
    for (const bad of [{ mcpName: 'other' }, { config: { workspacePaths: ['w/one'] } }, { edgeId: '' }]) {
      await assert.rejects(c.mutate('agentSettings.updateEdgeMCPConfig', { ...config, ...bad }), { code: 'BAD_REQUEST' }, JSON.stringify(bad));
    }
    await assert.rejects(c.mutate('agentSettings.updateEdgeMCPConfig', { ...config, edgeId: 'no-such-edge' }), { code: 'NOT_FOUND' });
    const other = rpc(await signIn('someone@example.com'));
    await assert.rejects(other.mutate('agentSettings.updateEdgeMCPConfig', config), { code: 'NOT_FOUND', message: 'Agent not found' });

    const { projects } = await control('model.seed');
    await c.mutate('user.updateProjectAgentMapping', { projectId: projects.launch, agentSettingsId: agent.id });
    assert.equal((await c.query('user.profile')).user.projectIdToAgentId[projects.launch], agent.id);
  }));
