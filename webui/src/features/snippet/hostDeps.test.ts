import { QueryClient } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Device } from '../../lib/api/router';
import { connectorOf } from '../connections';
import { cloudDevicesQuery, deviceListQuery } from '../devices';
import { stubRpc, rpcError } from '../../testing/fakeRpc';
import { connectOnDevice, snippetHostDeps } from './hostDeps';

const pc = (installedTools: Record<string, { installed: boolean; authenticated?: boolean; statusOutput?: string }>): Device => ({
  id: 'pc1',
  name: 'desk',
  status: 'ONLINE',
  metadata: { installedTools },
});

// The lists as the backend answers them, `now` changed by the test between answers.
async function client(before: Device) {
  const qc = new QueryClient();
  const lists = { now: [before] };
  await qc.fetchQuery({ queryKey: deviceListQuery().queryKey, queryFn: async () => lists.now });
  await qc.fetchQuery({ queryKey: cloudDevicesQuery().queryKey, queryFn: async () => [] as Device[] });
  return { qc, lists };
}

describe('what a snippet learns when its connect window closes', () => {
  it.each([
    ['the sign-in connected a tool that was not', {}, true, { connected: true, changed: true }],
    ['the sign-in connected a tool that already was', { gh: { installed: true, authenticated: true } }, true, { connected: true, changed: false }],
    ['the sign-in ended without connecting', {}, false, { connected: false, changed: false }],
  ])('%s', async (_what, tools, answer, outcome) => {
    const { qc } = await client(pc(tools));
    const open = vi.fn(async () => answer);
    await expect(connectOnDevice(qc, open, 'pc1', connectorOf('gh')!, 'to open a pull request')).resolves.toEqual({ ...outcome, deviceId: 'pc1' });
    expect(open).toHaveBeenCalledWith(expect.objectContaining({ reason: 'to open a pull request', machine: expect.objectContaining({ id: 'pc1', kind: 'bridge' }) }));
  });

  it("reads the device's tools again when the window cannot tell, and names a failed window", async () => {
    const { qc, lists } = await client(pc({}));
    // The list the backend answers after the window: a drive remote now exists.
    lists.now = [pc({ rclone: { installed: true, authenticated: true, statusOutput: 'gdrive: drive' } })];
    await expect(connectOnDevice(qc, async () => null, 'pc1', connectorOf('rclone:drive')!, '')).resolves.toEqual({ connected: true, changed: true, deviceId: 'pc1' });
    await expect(connectOnDevice(qc, async () => Promise.reject(new Error('boom')), 'pc1', connectorOf('gh')!, '')).rejects.toThrow('Could not open the connect window');
  });
});

describe('the machine a snippet runs its commands on', () => {
  afterEach(() => vi.unstubAllGlobals());
  const lists = {
    'agentSettings.list': () => [],
    'agentSettings.getGlobal': () => ({}),
    'device.list': () => [],
    'edge.list': () => [],
    'device.cloud': () => [{ id: 'cloud1', name: 'cloud', status: 'ONLINE' }],
  };

  it('fetches the lists the cache lacks, each once, however many ask at the same time', async () => {
    const { calls } = stubRpc(lists);
    const deps = snippetHostDeps(new QueryClient(), 'todo1', async () => true, async () => null);
    await Promise.all([deps.machine(), deps.machine()]);
    expect(calls.map((c) => c.path).sort()).toEqual(Object.keys(lists).sort());
  });

  it('a list that cannot be had fails the choice with "Machine list unavailable"', async () => {
    stubRpc({ ...lists, 'edge.list': () => Promise.reject(rpcError('INTERNAL_SERVER_ERROR', 500)) });
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    await expect(snippetHostDeps(qc, 'todo1', async () => true, async () => null).machine()).rejects.toThrow('Machine list unavailable');
  });
});
