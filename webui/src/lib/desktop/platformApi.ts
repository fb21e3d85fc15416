// The facade the screens use: the desktop's answer where there is one, the browser's otherwise.
// Nothing here throws except openExternalUrlOrThrow and setWindowTitle on the desktop; every other
// failure of the native side is logged and becomes the null, empty or fallback value.
import { createLogger } from '../logger';
import { nativeIpc, type NativeCommand } from './native-contract';
import { currentWindowLabel, invoke, type CommandArgs, type CommandReply } from './ipc';
import { isDesktop } from './setting';

const log = createLogger('platform-api');

// The application's version, fixed by the build.
export const APP_VERSION: string = __APP_VERSION__;

export interface PlatformInfo {
  platform: string;
  arch: string;
  version: string;
}

export function browserPlatformGuess(userAgent: string): PlatformInfo {
  const ua = userAgent.toLowerCase();
  let platform = 'unknown';
  if (ua.includes('win')) platform = 'windows';
  else if (ua.includes('mac')) platform = 'macos';
  else if (ua.includes('linux') || ua.includes('x11')) platform = 'linux';
  return { platform, arch: 'unknown', version: 'unknown' };
}

function userAgent(): string {
  return typeof navigator === 'undefined' ? '' : navigator.userAgent;
}

// A native command whose failure the caller does not see: logged, and null instead.
async function call<K extends NativeCommand>(cmd: K, args?: CommandArgs<K>): Promise<CommandReply<K> | null> {
  try {
    return await invoke(cmd, args);
  } catch (e) {
    log.error(`invoke("${cmd}") failed:`, e);
    return null;
  }
}

function desktopPlatform(): PlatformInfo | null {
  try {
    const os = nativeIpc()!.os;
    return { platform: os.platform, arch: os.arch, version: os.version };
  } catch (e) {
    log.error('Failed to get platform info:', e);
    return null;
  }
}

export const platformApi = {
  async openDevTools(): Promise<void> {
    if (isDesktop()) await call('open_devtools');
    else log.info('Cannot programmatically open dev-tools in browser');
  },

  async getCliArgs(): Promise<string[]> {
    if (!isDesktop()) {
      log.info('Process arguments exist only in the desktop application');
      return [];
    }
    const args: unknown = await call('get_cli_args');
    return Array.isArray(args) ? args.map(String) : [];
  },

  async getCurrentWorkingDirectory(): Promise<string> {
    if (!isDesktop()) return '';
    const cwd: unknown = await call('get_current_working_directory');
    return typeof cwd === 'string' ? cwd : '';
  },

  async getPlatform(): Promise<PlatformInfo> {
    return (isDesktop() ? desktopPlatform() : null) ?? browserPlatformGuess(userAgent());
  },

  async getEnvVar(name: string): Promise<string | null> {
    if (!isDesktop()) return null;
    try {
      const value: unknown = await invoke('get_env_var', { name });
      if (typeof value !== 'string' || value === '') return null;
      // The value itself may be a secret; only its presence is worth a log line.
      log.info(`Environment variable ${name} is set`);
      return value;
    } catch (e) {
      log.error(`Failed to get environment variable ${name}:`, e);
      return null;
    }
  },

  async openExternalUrl(url: string): Promise<void> {
    if (isDesktop()) await call('open_external_url', { url });
    else window.open(url, '_blank', 'noopener,noreferrer');
  },

  // For callers that show their own error: the native side's refusal reaches them.
  async openExternalUrlOrThrow(url: string): Promise<void> {
    await invoke('open_external_url', { url });
  },

  async setWindowTitle(title: string): Promise<void> {
    if (!isDesktop()) {
      document.title = title;
      return;
    }
    try {
      await invoke('plugin:window|set_title', { label: currentWindowLabel(), value: title });
    } catch (e) {
      log.error('Failed to set window title:', e);
      throw e;
    }
  },

  async getAppVersion(): Promise<string> {
    if (!isDesktop()) return APP_VERSION;
    try {
      return String(await invoke('plugin:app|version'));
    } catch (e) {
      log.error('Failed to get app version:', e);
      return 'Unknown';
    }
  },
};
