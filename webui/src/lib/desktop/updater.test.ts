import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import type { UpdaterDownloadEvent } from './native-contract';
import { downloadAndInstall, downloadPercent, type UpdateInfo } from './updater';
import { createUpdateFlow } from './updateFlow';

const UPDATE: UpdateInfo = { rid: 7, currentVersion: '0.9.63', version: '0.9.64', date: null, body: null };

let native: FakeNative | null = null;
afterEach(() => {
  native?.uninstall();
  native = null;
});

// A native updater that sends `events` while installing, then answers (or fails with `fail`).
function nativeUpdater(events: UpdaterDownloadEvent[], fail?: string) {
  native = installFakeNative({
    'plugin:updater|check': () => UPDATE,
    'plugin:updater|download_and_install': async () => {
      for (const e of events) native!.emit('updater-download', e);
      if (fail) throw fail;
      return null;
    },
    // A restart does not answer: the process is replaced.
    'plugin:process|restart': () => new Promise<never>(() => undefined),
  });
  return native;
}

describe('the download percentage', () => {
  it.each([
    [0, 1000, false, 0],
    [494, 1000, false, 49],
    [995, 1000, false, 99],
    [1000, 1000, false, 99],
    [1000, 1000, true, 100],
    [5000, null, false, 0],
    [5000, 0, false, 0],
    [5000, null, true, 100],
  ])('%d of %s bytes, finished %s: %d', (downloaded, total, finished, percent) => {
    expect(downloadPercent(downloaded, total, finished)).toBe(percent);
  });

  it('follows the native download events, 0 throughout without a length, then 100', async () => {
    nativeUpdater([{ event: 'Started', contentLength: 200 }, { event: 'Progress', chunkLength: 100 }, { event: 'Progress', chunkLength: 100 }, { event: 'Finished' }]);
    const seen: number[] = [];
    await downloadAndInstall(UPDATE, (p) => seen.push(p));
    expect(seen).toEqual([0, 50, 99, 100, 100]);
    expect(native!.calls.find((c) => c.cmd === 'plugin:updater|download_and_install')?.args).toEqual({ rid: 7 });
    expect(native!.listeners('updater-download')).toBe(0);

    nativeUpdater([{ event: 'Started', contentLength: null }, { event: 'Progress', chunkLength: 100 }, { event: 'Finished' }]);
    const unknown: number[] = [];
    await downloadAndInstall(UPDATE, (p) => unknown.push(p));
    expect(unknown).toEqual([0, 0, 100, 100]);
  });
});

describe('the update flow', () => {
  it('checks, installs once however often pressed, and restarts after the paint', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'requestAnimationFrame'] });
    try {
      nativeUpdater([{ event: 'Started', contentLength: 10 }, { event: 'Finished' }]);
      const flow = createUpdateFlow();
      expect(await flow.check()).toEqual(UPDATE);
      void flow.install();
      await flow.install();
      await vi.waitFor(() => expect(flow.store.getState().phase).toBe('restarting'));
      expect(native!.commands()).not.toContain('plugin:process|restart');
      await vi.runAllTimersAsync();
      expect(native!.commands().filter((c) => c === 'plugin:updater|download_and_install')).toHaveLength(1);
      expect(native!.commands().at(-1)).toBe('plugin:process|restart');
    } finally {
      vi.useRealTimers();
    }
  });

  it('a failed install is "failed" with the native text and can be retried', async () => {
    nativeUpdater([{ event: 'Started', contentLength: 10 }], 'signature verification failed');
    const flow = createUpdateFlow();
    await flow.check();
    await expect(flow.install()).rejects.toBe('signature verification failed');
    expect(flow.store.getState()).toEqual({ phase: 'failed', update: UPDATE, message: 'signature verification failed' });
    expect(native!.commands()).not.toContain('plugin:process|restart');
    await expect(flow.install()).rejects.toBe('signature verification failed');
  });
});
