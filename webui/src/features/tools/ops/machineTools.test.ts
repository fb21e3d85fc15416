import { afterEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../../lib/api/queryClient';
import { trpc } from '../../../lib/api/trpc';
import type { Device, Edge } from '../../../lib/api/router';
import { rpcError, stubRpc } from '../../../testing/fakeRpc';
import { machineTools, rescanTools, setMachineTools } from './machineTools';

afterEach(() => vi.unstubAllGlobals());

const pc = { id: 'pc-1', kind: 'bridge' as const };
const probe = { gh: { installed: true, version: 'gh version 2.62.0', authenticated: false, statusOutput: 'You are not logged into any GitHub hosts.' } };

describe("a machine's tool state", () => {
  it('lives in the machine lists: a rescan replaces the device\'s, leaving the other machines alone', async () => {
    const qc = queryClient();
    qc.setQueryData(trpc.device.list.queryKey({}), [
      { id: 'pc-1', name: 'pc', status: 'ONLINE', metadata: { installedTools: { old: { installed: true } } } },
      { id: 'pc-2', name: 'other', status: 'ONLINE' },
    ] as Device[]);
    const rpc = stubRpc({ 'device.scanTools': () => probe });
    await expect(rescanTools(pc)).resolves.toEqual(probe);
    expect(rpc.calls.map((c) => [c.path, c.input])).toEqual([['device.scanTools', { id: 'pc-1' }]]);
    expect(machineTools(pc)).toEqual(probe);
    expect(machineTools({ id: 'pc-2', kind: 'bridge' })).toBeUndefined();
  });

  it('of an edge is the edge list\'s', () => {
    queryClient().setQueryData(trpc.edge.list.queryKey({}), [{ id: 'e-1' }, { id: 'e-2' }] as Edge[]);
    setMachineTools({ id: 'e-2', kind: 'edge' }, probe);
    expect(queryClient().getQueryData<Edge[]>(trpc.edge.list.queryKey({}))).toEqual([{ id: 'e-1' }, { id: 'e-2', installedTools: probe }]);
  });

  it('stays as it was when a rescan fails, which says "Rescan failed"', async () => {
    queryClient().setQueryData(trpc.device.list.queryKey({}), [{ id: 'pc-1', name: 'pc', status: 'ONLINE', metadata: { installedTools: probe } }] as Device[]);
    stubRpc({ 'device.scanTools': () => Promise.reject(rpcError('PRECONDITION_FAILED', 412, 'Device is offline')) });
    await expect(rescanTools(pc)).rejects.toThrow(/^Rescan failed$/);
    expect(machineTools(pc)).toEqual(probe);
  });
});
