// Running the panel's commands on its machine: one call for every command, which fails with the
// output (or "{word} exited {code}") when the command does.
import { runCommand, type DeviceCommand, type RunResult } from '../../../lib/device';
import type { ToolMachine } from '../../tools';

export const failureOf = (r: RunResult, word: string) => r.stdout.trim() || `${word} exited ${r.exitCode}`;

export async function runOn(machine: ToolMachine, command: DeviceCommand | string, timeoutMs: number, word: string, projectId?: string): Promise<string> {
  const r = await runCommand({ kind: machine.kind, id: machine.id }, command, { timeoutMs, projectId });
  if (r.exitCode !== 0 && r.exitCode !== null) throw new Error(failureOf(r, word));
  return r.stdout;
}

export const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
