// Which shell the page runs in, and on which system. Evaluated on every call: a test page or a
// late-injected bridge must never see a stale answer.
import { NATIVE_IPC_GLOBAL } from './native-contract';

type Globals = Record<string, unknown>;

function globals(): Globals | undefined {
  return typeof window === 'undefined' ? undefined : (window as unknown as Globals);
}

export function isDesktop(): boolean {
  const g = globals();
  return !!g && g[NATIVE_IPC_GLOBAL] != null;
}

export function isMobileShell(): boolean {
  const g = globals();
  return !!g && g['Capacitor'] != null;
}

export function isNativeShell(): boolean {
  return isDesktop() || isMobileShell();
}

export function isEmbedded(): boolean {
  const g = globals();
  if (!g) return false;
  try {
    if (window.self !== window.top) return true;
  } catch {
    return true; // a cross-origin parent denies access to top
  }
  const protocol = window.location.protocol;
  if (protocol === 'chrome-extension:' || protocol === 'moz-extension:') return true;
  const chrome = g['chrome'] as { runtime?: { id?: unknown } } | undefined;
  const browser = g['browser'] as { runtime?: { id?: unknown } } | undefined;
  return !!(chrome?.runtime?.id || browser?.runtime?.id);
}

// What a browser's user-agent text says of the operating system; arch and version it does not tell.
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
