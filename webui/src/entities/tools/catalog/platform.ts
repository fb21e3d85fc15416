import type { PlatformKey } from './types';

function platformOs(os: string | undefined): 'darwin' | 'windows' | 'linux' {
  const name = (os ?? '').toLowerCase();
  if (name.startsWith('darwin') || name.startsWith('mac')) return 'darwin';
  if (['windows', 'mingw', 'msys', 'cygwin'].some((w) => name.startsWith(w))) return 'windows';
  return 'linux';
}

function platformArch(arch: string | undefined): string {
  const name = (arch ?? '').trim();
  if (!name) return 'x86_64';
  const lower = name.toLowerCase();
  if (lower === 'arm64' || lower === 'aarch64') return 'aarch64';
  if (lower === 'amd64' || lower === 'x86_64') return 'x86_64';
  return name;
}

// The key a tool's binary downloads are listed under for a machine, from the OS and architecture
// names the machine reports.
export function platformKey(os: string | undefined, arch: string | undefined): PlatformKey {
  return `${platformOs(os)}-${platformArch(arch)}`;
}

export const isWindowsKey = (key: PlatformKey) => key.startsWith('windows-');
