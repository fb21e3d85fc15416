// The -w folders: the path rule, and the whole step against the stand-in with two of the user's
// machines online, started the way the application starts it (the desktop provider, the bridge
// supervisor learning this machine's device id from the bridge agent's whoami).
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup } from '@testing-library/react';
import { installFakeNative } from '../../testing/fakeNative';
import { renderWithProviders } from '../../testing/render';
import { startStandInProcess } from '../../testing/standinProcess';
import type { StandIn } from '../../testing/standin';
import { setApiBase } from '../../lib/api/settings';
import { storeBearerToken } from '../../lib/api/bearer';
import { rpc, trpc } from '../../lib/api/trpc';
import type { AgentSettings, Device, Edge } from '../../lib/api/router';
import { useViewStore } from '../../entities/projects';
import { parseCliArgs, useCliArgs } from './cliArgs';
import { DesktopProvider } from './DesktopProvider';
import { addWorkspaceFolders, normalizeWorkspacePath, ownDeviceEdge, workspacePathsFromArgs } from './workspaceFolders';

describe('workspace paths from -w', () => {
  it.each([
    ['.', '/home/u/work', '/home/u/work'],
    ['app', '/home/u/work', '/home/u/work/app'],
    ['../other/./app/', '/home/u/work', '/home/u/other/app'],
    ['/srv//data/', '/ignored', '/srv/data'],
    ['/a/b/../../..', '', '/'],
    ['/', '/x', '/'],
    ['x', '', '/x'],
    ['C:\\Users\\u\\app', '/home/u', 'C:\\Users\\u\\app'],
  ])('%s in %s is %s', (path, pwd, expected) => {
    expect(normalizeWorkspacePath(path, pwd)).toBe(expected);
  });

  it('reads every -w, each once, against --pwd', () => {
    expect(workspacePathsFromArgs(parseCliArgs(['-w', 'a', '--workspacePath', '/b', '-w', './a', '--pwd', '/p']))).toEqual(['/p/a', '/b']);
    expect(workspacePathsFromArgs(parseCliArgs(['-d']))).toEqual([]);
  });

  it('picks the online edge of this machine\'s device, never another machine\'s', () => {
    const devices: Device[] = [
      { id: 'other', name: 'other', status: 'ONLINE' },
      { id: 'mine', name: 'mine', status: 'ONLINE' },
    ];
    const edges: Edge[] = [
      { id: 'e-other', deviceId: 'other', status: 'ONLINE' },
      { id: 'e-mine', deviceId: 'mine', status: 'ONLINE' },
    ];
    expect(ownDeviceEdge(edges, devices, 'mine')?.id).toBe('e-mine');
    expect(ownDeviceEdge(edges, devices, '')).toBeNull();
    expect(ownDeviceEdge(edges, [devices[0]!, { ...devices[1]!, status: 'OFFLINE' }], 'mine')?.id).toBe('e-mine');
    expect(ownDeviceEdge([edges[0]!, { ...edges[1]!, status: 'OFFLINE' }], [devices[0]!, { ...devices[1]!, status: 'OFFLINE' }], 'mine')).toBeNull();
  });
});

describe('the workspace-folder step against the stand-in', () => {
  let standIn: StandIn;
  let launch: string;
  let desk: { device: Device; edge: Edge };

  beforeAll(async () => {
    installFakeNative();
    standIn = await startStandInProcess();
    setApiBase(standIn.base);
    storeBearerToken(await standIn.signIn('newcomer@quellmoth.test'));
    launch = (await standIn.control<{ projects: { launch: string } }>('model.seed')).projects.launch;
    // A second machine of the user's, online like the seeded one: this is the machine the
    // application runs on.
    desk = await standIn.control('devices.add', { name: 'desk', workspacePaths: ['/home/u/old'] });
  });
  afterAll(async () => {
    cleanup();
    await standIn?.close();
  });

  it('adds the folders to this machine only and makes a new agent for them the project\'s agent', async () => {
    installFakeNative({
      get_cli_args: () => ['/usr/bin/quellmoth'],
      bridge_exec: () => ({ code: 0, stdout: `Logged in as newcomer (id: ${desk.device.id})\n`, stderr: '' }),
      bridge_spawn: () => 1,
      bridge_kill: () => null,
    });
    useCliArgs.getState().setArgs(parseCliArgs(['-w', 'app', '-w', '/home/u/old', '--pwd', '/home/u/projects']));
    useViewStore.getState().set(launch, 'ready');
    const { queryClient: qc } = renderWithProviders(<DesktopProvider />);
    await Promise.all([
      qc.fetchQuery(trpc.device.list.queryOptions({})),
      qc.fetchQuery(trpc.edge.list.queryOptions({})),
      qc.fetchQuery(trpc.agentSettings.list.queryOptions({})),
    ]);
    const paths = ['/home/u/projects/app', '/home/u/old'];
    const edges = async () => rpc().edge.list.query({});
    await vi.waitFor(async () => expect((await edges()).find((e) => e.id === desk.edge.id)?.workspacepaths).toEqual(['/home/u/old', '/home/u/projects/app']), { timeout: 10_000 });
    const [seeded] = (await edges()).filter((e) => e.id !== desk.edge.id);
    expect(seeded?.workspacepaths).toEqual(['/home/nova/projects/launch']);

    let agents: AgentSettings[] = [];
    await vi.waitFor(async () => {
      const profile = await rpc().user.profile.query({});
      agents = await rpc().agentSettings.list.query({});
      const mapped = agents.find((a) => a.id === profile.user.projectIdToAgentId?.[launch]);
      expect(mapped?.name).toBe('app');
      expect(mapped?.edgesMcpConfigs?.[desk.edge.id]?.quelmo_edge?.workspacePaths).toEqual(paths);
    }, { timeout: 10_000 });

    // Once per page: another device list arriving changes nothing.
    const created = agents.length;
    await qc.refetchQueries();
    expect((await rpc().agentSettings.list.query({})).length).toBe(created);

    // An agent already working in exactly these folders is chosen instead of a new one.
    await rpc().user.updateProjectAgentMapping.mutate({ projectId: launch, agentSettingsId: agents[0]!.id });
    const edge = (await edges()).find((e) => e.id === desk.edge.id)!;
    await addWorkspaceFolders(qc, { paths: [...paths].reverse(), edge, agents, projectId: launch, setProjectAgent: (p, a) => rpc().user.updateProjectAgentMapping.mutate({ projectId: p, agentSettingsId: a }).then(() => undefined) });
    expect((await rpc().agentSettings.list.query({})).length).toBe(created);
    const profile = await rpc().user.profile.query({});
    expect(agents.find((a) => a.id === profile.user.projectIdToAgentId?.[launch])?.name).toBe('app');
  });
});
