import { QueryClient } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Device } from '../../lib/api/router';
import { connectorOf } from '../connections';
import { cloudDevicesQuery, deviceListQuery } from '../../entities/devices';
import { stubRpc, rpcError } from '../../testing/fakeRpc';
import { connectOnDevice, MACHINE_CHECK_MS, MACHINE_CHECKS, runCommand, snippetHostDeps } from './hostDeps';

// The machine's side of the frontend socket: each test sets what it answers.
const socket = vi.hoisted(() => ({ answer: {} as unknown, sent: [] as unknown[] }));
vi.mock('../../lib/realtime/connection', async (actual) => ({
  ...(await actual<object>()),
  realtime: () => ({
    requestResponse: async (message: unknown, _answerType: string, options: unknown) => {
      socket.sent.push({ message, options });
      return { payload: socket.answer };
    },
  }),
}));

const source = { todoId: 'todo1', blockId: null, userActing: () => false };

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
    const deps = snippetHostDeps(new QueryClient(), source, async () => true, async () => null);
    await Promise.all([deps.machine(), deps.machine()]);
    expect(calls.map((c) => c.path).sort()).toEqual(Object.keys(lists).sort());
  });

  it('a list that never comes ends the wait after 50 checks 100 ms apart with "Machine list unavailable"', async () => {
    vi.useFakeTimers();
    try {
      const { calls } = stubRpc({ ...lists, 'edge.list': () => Promise.reject(rpcError('INTERNAL_SERVER_ERROR', 500)) });
      const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
      const outcome = snippetHostDeps(qc, source, async () => true, async () => null)
        .machine()
        .then(() => 'chose', (e: Error) => e.message);
      let settled: string | null = null;
      void outcome.then((o) => (settled = o));
      await vi.advanceTimersByTimeAsync((MACHINE_CHECKS - 1) * MACHINE_CHECK_MS - 1);
      expect(settled).toBeNull();
      await vi.advanceTimersByTimeAsync(1);
      expect(await outcome).toBe('Machine list unavailable');
      // The failed list was asked for once, not once a check.
      expect(calls.filter((c) => c.path === 'edge.list')).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('a list that arrives during the checks is used', async () => {
    vi.useFakeTimers();
    try {
      stubRpc({ ...lists, 'edge.list': () => new Promise((r) => setTimeout(() => r([]), 1_500)) });
      const machine = snippetHostDeps(new QueryClient(), source, async () => true, async () => null).machine();
      await vi.advanceTimersByTimeAsync(1_600);
      // No agent picks a machine in these lists: the choice is made, and is none.
      await expect(machine).resolves.toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('a snippet command on its machine', () => {
  it('asks the machine\'s shell function with the limit in seconds and waits 20 s more for the answer', async () => {
    socket.sent = [];
    socket.answer = { success: true, result: { result: 'a\nb\n' } };
    await expect(runCommand('pc1', 'ls', 45)).resolves.toBe('a\nb\n');
    expect(socket.sent).toEqual([
      {
        message: { type: 'FUNCTION_CALL_REQUEST_FRONT', payload: { edgeId: 'pc1', functionName: 'execute_shell_command', args: { cmd: 'ls', timeout: 45 } } },
        options: expect.objectContaining({ timeout: 65_000 }),
      },
    ]);
  });

  it.each([
    ['a refusal with its error', { success: false, error: 'Device is offline' }, 'Device is offline'],
    ['a refusal without one', { success: false, error: '' }, 'Command failed'],
    ['a time-out, in the seconds it was given', { success: true, result: { timedOut: true, awaitingInput: true } }, 'Command timed out after 7s'],
    ['a prompt for input', { success: true, result: { awaitingInput: true } }, 'Command is waiting for interactive input'],
  ])('fails on %s', async (_what, answer, error) => {
    socket.answer = answer;
    await expect(runCommand('pc1', 'read x', 7)).rejects.toThrow(new Error(error));
  });

  it('answers empty output when the machine sends no text', async () => {
    socket.answer = { success: true, result: {} };
    await expect(runCommand('pc1', 'true', 30)).resolves.toBe('');
  });
});
