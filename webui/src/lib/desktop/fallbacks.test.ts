import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative } from '../../testing/fakeNative';
import { invoke, invokeOrNull, listen, nativeOs } from './ipc';
import { openExternalUrl, openExternalUrlOrThrow } from './links';
import { getCliArgs, getCurrentWorkingDirectory, getEnvVar } from './process';
import { browserPlatformGuess, isDesktop, isEmbedded, isMobileShell, isNativeShell } from './setting';
import { setWindowTitle } from './window';

afterEach(() => {
  delete window.__QUELLMOTH_IPC__;
  delete (window as unknown as Record<string, unknown>)['Capacitor'];
  vi.restoreAllMocks();
});

describe('setting tests', () => {
  it('follow the page globals on every call', () => {
    expect([isDesktop(), isMobileShell(), isNativeShell(), isEmbedded()]).toEqual([false, false, false, false]);
    installFakeNative();
    expect([isDesktop(), isNativeShell()]).toEqual([true, true]);
    delete window.__QUELLMOTH_IPC__;
    (window as unknown as Record<string, unknown>)['Capacitor'] = {};
    expect([isDesktop(), isMobileShell(), isNativeShell()]).toEqual([false, true, true]);
  });

  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'macos'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'linux'],
    ['Mozilla/5.0 (Plan9)', 'unknown'],
  ])('guess the platform of %s', (ua, platform) => {
    expect(browserPlatformGuess(ua)).toEqual({ platform, arch: 'unknown', version: 'unknown' });
  });
});

describe('in a browser', () => {
  it('gives the browser values without any IPC', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    expect(await getCliArgs()).toEqual([]);
    expect(await getCurrentWorkingDirectory()).toBe('');
    expect(await getEnvVar('HOME')).toBeNull();
    expect(nativeOs()).toBeNull();
    await setWindowTitle('Board - Quellmoth');
    expect(document.title).toBe('Board - Quellmoth');
    await openExternalUrl('https://example.com/');
    expect(open).toHaveBeenCalledWith('https://example.com/', '_blank', 'noopener,noreferrer');
    await expect(openExternalUrlOrThrow('https://x.test/')).rejects.toThrow('needs the desktop application');
    await expect(listen('bridge-exit', () => undefined)).rejects.toThrow('needs the desktop application');
  });
});

describe('on the desktop', () => {
  it('answers from the native side', async () => {
    const fake = installFakeNative({
      get_cli_args: () => ['/usr/bin/quellmoth', '-d'],
      get_current_working_directory: () => '/home/u',
      get_env_var: (a) => (a.name === 'SET' ? 'value' : null),
      'plugin:window|set_title': () => null,
      open_external_url: () => null,
    });
    expect(await getCliArgs()).toEqual(['/usr/bin/quellmoth', '-d']);
    expect(await getCurrentWorkingDirectory()).toBe('/home/u');
    expect(await getEnvVar('SET')).toBe('value');
    expect(await getEnvVar('UNSET')).toBeNull();
    expect(nativeOs()?.platform).toBe('linux');
    await setWindowTitle('T');
    await openExternalUrl('https://example.com/');
    expect(fake.calls).toContainEqual({ cmd: 'plugin:window|set_title', args: { label: 'main', value: 'T' } });
    expect(fake.calls).toContainEqual({ cmd: 'open_external_url', args: { url: 'https://example.com/' } });
  });

  it('offers the fake and the callers only what the native side answers', async () => {
    // @ts-expect-error: the hostname is not granted, so there is no such native command.
    installFakeNative({ 'plugin:os|hostname': () => 'box' });
    const fake = installFakeNative({ 'plugin:app|version': () => '0.9.63' });
    expect(await invoke('plugin:app|version')).toBe('0.9.63');
    expect(fake.commands()).toEqual(['plugin:app|version']);
    // @ts-expect-error: the page has no hostname to read.
    expect(fake.ipc.os.hostname).toBeUndefined();
    // @ts-expect-error: no such command.
    await expect(invoke('plugin:os|hostname')).rejects.toBe('command plugin:os|hostname not found');
    // @ts-expect-error: no such event.
    await listen('no-such-event', () => undefined);
  });

  it('hands a listener the payloads of its event until it is removed', async () => {
    const fake = installFakeNative();
    const heard: { generation: number; code: number | null }[] = [];
    const unlisten = await listen('bridge-exit', (e) => heard.push(e.payload));
    fake.emit('bridge-exit', { generation: 1, code: 0 });
    fake.emit('bridge-output', { generation: 1, line: 'x' });
    unlisten();
    await Promise.resolve();
    fake.emit('bridge-exit', { generation: 2, code: 1 });
    expect(heard).toEqual([{ generation: 1, code: 0 }]);
  });

  it('turns failures into null, empty and fallback values', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    installFakeNative({
      get_cli_args: () => {
        throw 'boom';
      },
      open_external_url: () => {
        throw 'no handler';
      },
      'plugin:window|set_title': () => {
        throw 'denied';
      },
    });
    expect(await getCliArgs()).toEqual([]);
    expect(await getCurrentWorkingDirectory()).toBe('');
    expect(await getEnvVar('X')).toBeNull();
    expect(await invokeOrNull('plugin:app|name')).toBeNull();
    expect(error.mock.calls.map((c) => c.join(' '))).toContainEqual(expect.stringContaining('invoke("get_cli_args") failed:'));
    await openExternalUrl('https://example.com/');
    expect(open).not.toHaveBeenCalled();
    await expect(openExternalUrlOrThrow('https://example.com/')).rejects.toBe('no handler');
    await expect(setWindowTitle('T')).rejects.toBe('denied');
  });
});
