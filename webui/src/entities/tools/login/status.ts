// A tool's status on a machine: installed, signed in, and as whom.
import { quotePosix } from '../../../lib/shell/quote';
import { runForResult, stripTerminalCodes, type Machine } from '../../../lib/device';
import { toolBin } from '../catalog/catalog';
import type { ToolEntry, ToolState } from '../catalog/types';
import type { ToolStatus } from './types';

export const STATUS_LIMIT_MS = 15_000;
const NOT_INSTALLED = 127;

// Exit 127 = not installed, 0 = installed (and signed in, for a tool with a status command).
export function statusCommand(key: string, entry: ToolEntry): string {
  const which = `which ${quotePosix(toolBin(key, entry))}`;
  return entry.statusCmd ? `${which} >/dev/null 2>&1 || exit ${NOT_INSTALLED}; { ${entry.statusCmd}; } 2>&1` : which;
}

// The distinct first groups of the tool's account pattern over the status output.
export function accountsOf(entry: ToolEntry, output: string): string[] {
  if (!entry.accountPattern) return [];
  let re: RegExp;
  try {
    re = new RegExp(entry.accountPattern, 'gm');
  } catch {
    return [];
  }
  const found = [...stripTerminalCodes(output).matchAll(re)].map((m) => m[1] ?? m[0]).filter(Boolean);
  return [...new Set(found)];
}

// The status from a status command's exit code and output; null when the machine gave no code.
export function readStatus(entry: ToolEntry, exitCode: number | null, output: string): ToolStatus | null {
  if (exitCode === null) return null;
  if (exitCode === NOT_INSTALLED) return { installed: false, authenticated: false, output, accounts: [] };
  const authenticated = !!entry.statusCmd && exitCode === 0;
  if (!entry.statusCmd && exitCode !== 0) return { installed: false, authenticated: false, output, accounts: [] };
  return { installed: true, authenticated, output, accounts: authenticated ? accountsOf(entry, output) : [] };
}

// null: no answer from the machine.
export async function checkToolStatus(machine: Machine, key: string, entry: ToolEntry, projectId?: string): Promise<ToolStatus | null> {
  const out = await runForResult(machine, statusCommand(key, entry), STATUS_LIMIT_MS, projectId);
  return out ? readStatus(entry, out.exitCode, out.stdout) : null;
}

export const toolStateOf = (s: ToolStatus): ToolState => ({ installed: s.installed, authenticated: s.authenticated, statusOutput: s.output });

// "Not checked", "Not linked", the one account's name before "@", or "{n} accounts".
export function toolStatusLabel(entry: ToolEntry, state: ToolState | undefined): string {
  if (!state) return 'Not checked';
  if (!state.authenticated) return 'Not linked';
  const accounts = accountsOf(entry, state.statusOutput ?? '');
  if (accounts.length === 1) return accounts[0]!.split('@')[0]!;
  return accounts.length > 1 ? `${accounts.length} accounts` : 'Connected';
}
