// Running the panel's commands on its machine: one call for every command, which fails with the
// output (or "{word} exited {code}") when the command does.
import { failOnExit, runCommand, type DeviceCommand } from '../../../lib/device';
import type { ToolMachine } from '../../tools';

export async function runOn(machine: ToolMachine, command: DeviceCommand | string, timeoutMs: number, word: string, projectId?: string): Promise<string> {
  const r = await runCommand({ kind: machine.kind, id: machine.id }, command, { timeoutMs, projectId });
  return failOnExit(r, word).stdout;
}

export const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
