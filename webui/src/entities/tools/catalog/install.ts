// The shell command that installs a "binary" tool from its catalogue download: fetched into a
// private folder, its SHA-256 compared with the one the catalogue pins, and only then unpacked
// and put in the tools folder. A download the catalogue pins no checksum for is never fetched.
// Every value from the catalogue goes through the one quoting helper.
import { quotePosix as q } from '../../../lib/shell/quote';
import { toolBin } from './catalog';
import { isWindowsKey } from './platform';
import type { BinaryDownload, PlatformKey, ToolEntry } from './types';

export type InstallPlan = { cmd: string } | { error: string };

const SHA256 = /^[0-9a-f]{64}$/i;

// A path inside the archive: relative, without "." or ".." steps, so the copy cannot reach out
// of the unpacked folder.
function isInsidePath(path: string): boolean {
  if (!path || path.startsWith('/') || path.includes('\\')) return false;
  return path.split('/').every((step) => step !== '' && step !== '.' && step !== '..');
}

function unpack(download: BinaryDownload, bin: string): string | null {
  switch (download.archive) {
    case undefined:
      return `cp "$work/download" "$work/x/"${q(bin)}`;
    case 'tar.gz':
      return 'tar -xzf "$work/download" -C "$work/x"';
    case 'zip':
      return 'unzip -q "$work/download" -d "$work/x"';
    default:
      return null;
  }
}

// The install command for the tool on a machine of that platform key, or why there is none.
export function binaryInstall(key: string, entry: ToolEntry, platform: PlatformKey): InstallPlan {
  const bin = toolBin(key, entry);
  const download = entry.binary?.[platform];
  if (entry.installer !== 'binary' || !download?.url) return { error: `${entry.label} has no download for ${platform}.` };
  // Only POSIX shells are written here; a PowerShell form is not.
  if (isWindowsKey(platform)) return { error: `${entry.label} cannot be installed on ${platform} from here.` };
  if (!download.sha256) return { error: `${entry.label} has no pinned checksum for ${platform}: its download is not run unchecked.` };
  if (!SHA256.test(download.sha256)) return { error: `${entry.label}'s checksum for ${platform} is not a SHA-256.` };
  const extract = download.archive ? download.extract : bin;
  if (!extract || !isInsidePath(extract)) return { error: `${entry.label}'s download for ${platform} names no executable inside it.` };
  const unpackCmd = unpack(download, bin);
  if (!unpackCmd) return { error: `${entry.label}'s download for ${platform} is of an unknown kind.` };
  const want = download.sha256.toLowerCase();
  const dir = '"$HOME/.quellmoth/tools/bin"';
  const cmd = [
    '(',
    'set -e',
    'work=$(mktemp -d)',
    `trap 'rm -rf "$work"' EXIT`,
    `url=${q(download.url)}`,
    'curl -fsSL --globoff --retry 2 -o "$work/download" "$url" || { echo "Download failed: $url" >&2; exit 1; }',
    'if command -v sha256sum >/dev/null 2>&1; then got=$(sha256sum "$work/download"); else got=$(shasum -a 256 "$work/download"); fi',
    'got=${got%% *}',
    `if [ "$got" != ${q(want)} ]; then echo "Checksum mismatch for $url: expected "${q(want)}", got $got. Nothing was installed." >&2; exit 1; fi`,
    'mkdir "$work/x"',
    unpackCmd,
    `mkdir -p ${dir}`,
    `cp "$work/x/"${q(extract)} ${dir}/${q(`${bin}.tmp`)}`,
    `chmod 755 ${dir}/${q(`${bin}.tmp`)}`,
    `mv -f ${dir}/${q(`${bin}.tmp`)} ${dir}/${q(bin)}`,
    `echo ${q(`Installed ${bin}`)}`,
    ')',
  ].join('\n');
  return { cmd };
}
