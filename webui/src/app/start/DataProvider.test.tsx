// The data provider against the stand-in backend: what it loads after sign-in, in which order.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, waitFor } from '@testing-library/react';
import { installFakeNative } from '../../testing/fakeNative';
import { renderWithProviders } from '../../testing/render';
import { startStandInProcess } from '../../testing/standinProcess';
import type { StandIn } from '../../testing/standin';
import { setApiBase } from '../../lib/api/settings';
import { storeBearerToken } from '../../lib/api/bearer';
import { DataProvider } from './DataProvider';

let standIn: StandIn;

function fakeRealtime() {
  let confirm: () => void = () => undefined;
  const listeners = new Set<() => void>();
  const connected = new Promise<void>((r) => (confirm = r));
  return {
    connect: () => connected,
    whenConnected: (fn: () => void) => void connected.then(fn),
    onReconnect: (fn: () => void) => {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    confirm: () => confirm(),
    reconfirm: () => listeners.forEach((f) => f()),
  };
}

const paths = async () => (await standIn.control<{ calls: { path: string }[] }>('web.calls')).calls.map((c) => c.path);

beforeAll(async () => {
  installFakeNative();
  standIn = await startStandInProcess();
  setApiBase(standIn.base);
  storeBearerToken(await standIn.signIn('newcomer@quellmoth.test'));
});
afterAll(async () => standIn?.close());
beforeEach(() => standIn.control('web.reset'));
afterEach(cleanup);

describe('the data provider', () => {
  it('loads projects, then agents while connecting, then devices and edges once connected, then the key', async () => {
    const realtime = fakeRealtime();
    const { queryClient } = renderWithProviders(<DataProvider userId="u1" realtime={realtime} />);
    await waitFor(async () => expect(await paths()).toEqual(['project.list', 'agentSettings.list']));
    realtime.confirm();
    await waitFor(async () => expect((await paths()).at(-1)).toBe('apiKey.getDefault'));
    const calls = await paths();
    expect(calls.slice(2, 4).sort()).toEqual(['device.list', 'edge.list']);
    expect(calls).toHaveLength(5);
    // Every later confirmation refreshes the devices and edges.
    realtime.reconfirm();
    await waitFor(async () => expect((await paths()).slice(5).sort()).toEqual(['device.list', 'edge.list']));
    expect(queryClient.getQueryData([['device', 'list'], { input: {}, type: 'query' }])).toHaveLength(1);
  });

  it('stops at a failed project list and logs it, without a toast, and goes on once a retry brings the list', async () => {
    await standIn.control('model.fail', { path: 'project.list', code: 'INTERNAL_SERVER_ERROR' });
    const realtime = fakeRealtime();
    realtime.confirm();
    const errors: unknown[][] = [];
    const original = console.error;
    console.error = (...args: unknown[]) => void errors.push(args);
    try {
      const { queryClient } = renderWithProviders(<DataProvider userId="u2" realtime={realtime} />);
      await waitFor(() => expect(errors.some((a) => a.some((x) => String(x).includes('Data loading failed:')))).toBe(true));
      expect(await paths()).toEqual(['project.list']);
      expect(queryClient.getQueryData([['apiKey', 'getDefault'], { input: {}, type: 'query' }])).toBeUndefined();
      expect(document.querySelector('.Toastify__toast')).toBeNull();
      // The user's retry brings the list: the rest of the start-up follows it.
      await queryClient.refetchQueries({ queryKey: [['project', 'list']] });
      await waitFor(async () => expect((await paths()).at(-1)).toBe('apiKey.getDefault'));
      expect((await paths()).slice(0, 3)).toEqual(['project.list', 'project.list', 'agentSettings.list']);
    } finally {
      console.error = original;
    }
  });
  it('asks nothing more once the signed-in frame is gone, and logs nothing of what was on its way', async () => {
    const realtime = fakeRealtime();
    const errors: unknown[][] = [];
    const original = console.error;
    console.error = (...args: unknown[]) => void errors.push(args);
    try {
      const { unmount, queryClient } = renderWithProviders(<DataProvider userId="u3" realtime={realtime} />);
      await waitFor(async () => expect(await paths()).toEqual(['project.list', 'agentSettings.list']));
      await waitFor(() => expect(queryClient.isFetching()).toBe(0));
      unmount();
      // The connection confirms after the frame went: the devices, edges and key are not asked
      // (a fetch would have begun by the next task).
      realtime.confirm();
      realtime.reconfirm();
      await realtime.connect();
      await new Promise((r) => setTimeout(r, 0));
      expect(queryClient.isFetching()).toBe(0);
      expect(await paths()).toEqual(['project.list', 'agentSettings.list']);
      expect(errors).toEqual([]);
    } finally {
      console.error = original;
    }
  });
});
