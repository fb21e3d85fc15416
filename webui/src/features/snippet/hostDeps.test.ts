import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';
import type { Device } from '../../lib/api/router';
import { connectorOf } from '../connections';
import { cloudDevicesQuery, deviceListQuery } from '../devices';
import { connectOnDevice } from './hostDeps';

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
