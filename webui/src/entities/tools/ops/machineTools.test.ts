import { afterEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../../lib/api/queryClient';
import { trpc } from '../../../lib/api/trpc';
import type { Device, Edge } from '../../../lib/api/router';
import { rpcError, stubRpc } from '../../../testing/fakeRpc';
import { machineTools, rescanTools, setMachineTools } from './machineTools';
import { useUnreachable } from '../../devices';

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

  it.each([
    ['an offline refusal', () => Promise.reject(rpcError('PRECONDITION_FAILED', 412, 'Device is offline')), 'Rescan failed: the machine is not connected. Start Quellmoth on it, then rescan.', true],
    ['no answer at all', 'unreachable', "Rescan failed: the service can't be reached. Try again in a moment.", false],
    ['a failure on the machine', () => Promise.reject(rpcError('INTERNAL_SERVER_ERROR', 500, 'probe exited with 2')), 'Rescan failed: probe exited with 2.', false],
    ['an answer without a list', () => null, 'Rescan failed: the machine sent no list of its tools.', false],
  ])('stays as it was when a rescan fails (%s), and says why', async (_name, answer, text, offline) => {
    queryClient().setQueryData(trpc.device.list.queryKey({}), [{ id: 'pc-1', name: 'pc', status: 'ONLINE', metadata: { installedTools: probe } }] as Device[]);
    if (answer === 'unreachable') vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')));
    else stubRpc({ 'device.scanTools': answer as () => unknown });
    await expect(rescanTools(pc)).rejects.toThrow(text);
    expect(machineTools(pc)).toEqual(probe);
    // An online-listed machine the service could not reach is shown offline until it answers.
    expect(useUnreachable.getState().ids.has('pc-1')).toBe(offline);
    vi.unstubAllGlobals();
    stubRpc({ 'device.scanTools': () => probe });
    await rescanTools(pc);
    expect(useUnreachable.getState().ids.has('pc-1')).toBe(false);
  });
});
