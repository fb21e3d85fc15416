// The desktop-only variant of the facade: each method asks the native side and gives null when
// that fails or when the page is not in the desktop application.
import { createLogger } from '../logger';
import { nativeIpc } from './native-contract';
import { invoke, type CommandArgs, type CommandReply } from './ipc';
import type { NativeCommand } from './native-contract';
import { isDesktop } from './setting';

const log = createLogger('desktop-api');

export interface PlatformInfo {
  platform: string;
  arch: string;
  version: string;
}

async function call<K extends NativeCommand>(cmd: K, args?: CommandArgs<K>): Promise<CommandReply<K> | null> {
  if (!isDesktop()) {
    log.warn(`"${cmd}" called in browser; returning null`);
    return null;
  }
  try {
    return await invoke(cmd, args);
  } catch (e) {
    log.error(`invoke("${cmd}") failed:`, e);
    return null;
  }
}

export const desktopApi = {
  async openDevTools(): Promise<null> {
    await call('open_devtools');
    return null;
  },

  async getCliArgs(): Promise<string[] | null> {
    const args: unknown = await call('get_cli_args');
    return Array.isArray(args) ? args.map(String) : null;
  },

  async getCurrentWorkingDirectory(): Promise<string | null> {
    const cwd: unknown = await call('get_current_working_directory');
    return typeof cwd === 'string' ? cwd : null;
  },

  async openExternalUrl(url: string): Promise<null> {
    await call('open_external_url', { url });
    return null;
  },

  async openExternalUrlOrThrow(url: string): Promise<void> {
    await invoke('open_external_url', { url });
  },

  async getPlatform(): Promise<PlatformInfo | null> {
    if (!isDesktop()) return null;
    try {
      const os = nativeIpc()!.os;
      return { platform: os.platform, arch: os.arch, version: os.version };
    } catch (e) {
      log.error('Failed to get platform info:', e);
      return null;
    }
  },

  async getEnvVar(name: string): Promise<string | null> {
    if (!isDesktop()) {
      log.warn(`Environment variable "${name}" requested in browser; returning null`);
      return null;
    }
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
};
