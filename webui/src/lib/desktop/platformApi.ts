// The facade the screens use: the desktop's answer where there is one, the browser's otherwise.
// Nothing here throws except setWindowTitle on the desktop.
import { createLogger } from '../logger';
import { desktopApi, type PlatformInfo } from './desktopApi';
import { currentWindowLabel, invoke } from './ipc';
import { isDesktop } from './setting';

const log = createLogger('platform-api');

export const APP_VERSION = '0.9.63';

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

export const platformApi = {
  async openDevTools(): Promise<void> {
    if (isDesktop()) await desktopApi.openDevTools();
    else log.info('Cannot programmatically open dev-tools in browser');
  },

  async getCliArgs(): Promise<string[]> {
    if (!isDesktop()) {
      log.info('Process arguments exist only in the desktop application');
      return [];
    }
    return (await desktopApi.getCliArgs()) ?? [];
  },

  async getCurrentWorkingDirectory(): Promise<string> {
    if (!isDesktop()) return '';
    return (await desktopApi.getCurrentWorkingDirectory()) ?? '';
  },

  async getPlatform(): Promise<PlatformInfo> {
    if (isDesktop()) {
      const info = await desktopApi.getPlatform();
      if (info) return info;
    }
    return browserPlatformGuess(userAgent());
  },

  async getEnvVar(name: string): Promise<string | null> {
    return isDesktop() ? desktopApi.getEnvVar(name) : null;
  },

  async openExternalUrl(url: string): Promise<void> {
    if (isDesktop()) {
      await desktopApi.openExternalUrl(url);
      return;
    }
    window.open(url, '_blank', 'noopener,noreferrer');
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
