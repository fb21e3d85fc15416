// The shell commands that take a tool off a machine, derived from its catalogue entry: one form
// per installer, each removing every place that installer may have put the tool. Every value
// from the catalogue goes through the one quoting helper.
import { quotePosix as q } from '../../../lib/shell/quote';
import { toolBin } from './catalog';
import { isWindowsKey } from './platform';
import type { PlatformKey, ToolEntry } from './types';

const TOOLS = '"$HOME/.quellmoth/tools"';

// A pip requirement's distribution name: "pyhanko[opentype]>=0.20" -> "pyhanko".
export const requirementName = (req: string) => req.trim().split(/[\s[<>=!~;@]/)[0] ?? '';

function npmUninstall(pkg: string, bin: string): string {
  return [
    `npm uninstall -g --prefix "$HOME/.local" ${q(pkg)}`,
    `if [ -d ${TOOLS}/node_modules/${q(pkg)} ]; then npm uninstall --prefix ${TOOLS} ${q(pkg)}; fi`,
    `if command -v bun >/dev/null 2>&1; then bun remove -g ${q(pkg)}; fi`,
    `rm -rf "$HOME/.bun/bin/"${q(bin)} "$HOME/.bun/install/global/node_modules/"${q(pkg)}`,
  ].join('; ');
}

function pipUninstall(packages: string[], bin: string, windows: boolean): string {
  const names = packages.map(requirementName).filter(Boolean).map(q).join(' ');
  const venvPython = windows ? `${TOOLS}/venv/Scripts/python.exe` : `${TOOLS}/venv/bin/python`;
  const python = windows ? 'py' : 'python3';
  return [
    `if [ -x ${venvPython} ]; then ${venvPython} -m pip uninstall -y ${names}; fi`,
    `if command -v ${python} >/dev/null 2>&1; then ${python} -m pip uninstall -y ${names}; fi`,
    `if command -v uv >/dev/null 2>&1; then for p in ${names}; do uv tool uninstall "$p"; done; fi`,
    `if p=$(command -v ${q(bin)}); then echo ${q(`${bin} is still on PATH: `)}"$p" >&2; exit 1; fi`,
  ].join('; ');
}

// PowerShell's own single-quoted string.
const psQuote = (text: string) => `'${text.replace(/'/g, "''")}'`;

function binaryUninstall(bin: string, windows: boolean): string {
  if (!windows) {
    return `rm -f "$HOME/.quellmoth/tools/bin/"${q(bin)} "$HOME/.local/bin/"${q(bin)} "$HOME/.local/bin/"${q(`${bin}.exe`)}`;
  }
  const exe = psQuote(`${bin}.exe`);
  const script = [
    "$ProgressPreference = 'SilentlyContinue'",
    `$paths = @((Join-Path $env:USERPROFILE (Join-Path '.quellmoth\\tools\\bin' ${exe})), (Join-Path $env:LOCALAPPDATA (Join-Path 'Microsoft\\WindowsApps' ${exe})))`,
    'foreach ($p in $paths) { Remove-Item -LiteralPath $p -Force -ErrorAction SilentlyContinue }',
    '$left = @($paths | Where-Object { Test-Path -LiteralPath $_ })',
    "if ($left.Count -gt 0) { [Console]::Error.WriteLine('still present: ' + ($left -join ', ')); exit 1 }",
  ].join('; ');
  return `powershell -NoProfile -NonInteractive -Command ${q(script)}`;
}

// The uninstall command for the tool on a machine of that platform key, or null when the entry
// gives no way to remove it.
export function uninstallCommand(key: string, entry: ToolEntry, platform: PlatformKey): string | null {
  const windows = isWindowsKey(platform);
  const bin = toolBin(key, entry);
  switch (entry.installer) {
    case 'npm':
    case 'bun':
      return npmUninstall(entry.pkg ?? key, bin);
    case 'pip':
      return pipUninstall(entry.packages?.length ? entry.packages : [entry.pkg ?? key], bin, windows);
    case 'binary':
      return binaryUninstall(bin, windows);
    case 'system':
      return (windows ? (entry.uninstallCmdWindows ?? entry.uninstallCmd) : entry.uninstallCmd) ?? null;
    default:
      return null;
  }
}
