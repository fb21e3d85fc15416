import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative } from '../../testing/fakeNative';
import { appVersion } from '../../../tools/app-version.mjs';
import { platformApi } from './platformApi';
import { isDesktop, isEmbedded, isMobileShell, isNativeShell } from './setting';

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
});

describe('facade in a browser', () => {
  it('gives the browser values without any IPC', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    expect(await platformApi.getCliArgs()).toEqual([]);
    expect(await platformApi.getCurrentWorkingDirectory()).toBe('');
    // The build's version: CMake's project version.
    expect(await platformApi.getAppVersion()).toBe(appVersion());
    expect(await platformApi.getEnvVar('HOME')).toBeNull();
    await platformApi.setWindowTitle('Board - Quellmoth');
    expect(document.title).toBe('Board - Quellmoth');
    await platformApi.openExternalUrl('https://example.com/');
    expect(open).toHaveBeenCalledWith('https://example.com/', '_blank', 'noopener,noreferrer');
    await expect(platformApi.openExternalUrlOrThrow('https://x.test/')).rejects.toThrow();
  });

  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'macos'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'linux'],
    ['Mozilla/5.0 (Plan9)', 'unknown'],
  ])('guesses the platform of %s', async (ua, platform) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
    expect(await platformApi.getPlatform()).toEqual({ platform, arch: 'unknown', version: 'unknown' });
  });
});

describe('facade on the desktop', () => {
  it('answers from the native side', async () => {
    const fake = installFakeNative({
      get_cli_args: () => ['/usr/bin/quellmoth', '-d'],
      get_current_working_directory: () => '/home/u',
      get_env_var: (a) => (a.name === 'SET' ? 'value' : null),
      'plugin:app|version': () => '0.9.63',
      'plugin:window|set_title': () => null,
      open_external_url: () => null,
    });
    expect(await platformApi.getCliArgs()).toEqual(['/usr/bin/quellmoth', '-d']);
    expect(await platformApi.getCurrentWorkingDirectory()).toBe('/home/u');
    expect(await platformApi.getEnvVar('SET')).toBe('value');
    expect(await platformApi.getEnvVar('UNSET')).toBeNull();
    expect(await platformApi.getPlatform()).toEqual({ platform: 'linux', arch: 'x86_64', version: '6.1.0' });
    await platformApi.setWindowTitle('T');
    await platformApi.openExternalUrl('https://example.com/');
    expect(fake.commands()).toContain('plugin:window|set_title');
    expect(fake.commands()).toContain('open_external_url');
  });

  it('offers the fake only the commands the native side answers', async () => {
    // @ts-expect-error: the hostname is not granted, so there is no such native command.
    installFakeNative({ 'plugin:os|hostname': () => 'box' });
    const fake = installFakeNative({ 'plugin:app|version': () => '0.9.63' });
    expect(await platformApi.getAppVersion()).toBe('0.9.63');
    expect(fake.commands()).toEqual(['plugin:app|version']);
    // @ts-expect-error: the page has no hostname to read.
    expect(fake.ipc.os.hostname).toBeUndefined();
  });

  it('turns failures into null, empty and fallback values', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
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
    expect(await platformApi.getCliArgs()).toEqual([]);
    expect(await platformApi.getCurrentWorkingDirectory()).toBe('');
    expect(await platformApi.getAppVersion()).toBe('Unknown');
    expect(await platformApi.getEnvVar('X')).toBeNull();
    await platformApi.openExternalUrl('https://example.com/');
    expect(open).not.toHaveBeenCalled();
    await expect(platformApi.openExternalUrlOrThrow('https://example.com/')).rejects.toBe('no handler');
    await expect(platformApi.setWindowTitle('T')).rejects.toBe('denied');
  });
});
