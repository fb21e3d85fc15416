// A command on the user's cloud desktop.
import { rpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { runCommand } from '../../../lib/device';
import type { ToolResult } from '../engine/types';
import type { Device } from '../../../lib/api/router';
import { fail, str, type ToolContext } from './context';

const DEFAULT_TIMEOUT_MS = 60_000;
const MAX_TIMEOUT_MS = 10 * 60_000;
const OUTPUT_CHARS = 4000;

export async function runShell(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  if (!ctx.sessionRunning()) return fail('The orchestrator session has ended — no shell.');
  const cmd = str(args.cmd) || str(args.command);
  if (!cmd) return fail('Missing command.');
  const timeoutMs = Math.min(Math.max(Number(args.timeoutMs) || DEFAULT_TIMEOUT_MS, 1000), MAX_TIMEOUT_MS);
  let devices: Device[];
  try {
    devices = await rpc().device.cloud.query({});
  } catch {
    devices = [];
  }
  const vm = devices.find((d) => d.status === 'ONLINE');
  if (!vm) return fail('Your cloud VM is offline or still booting — no shell available right now.');
  try {
    const out = await runCommand({ kind: 'bridge', id: vm.id }, cmd, { timeoutMs, output: 'text', projectId: ctx.projectId });
    const stdout = out.stdout.length > OUTPUT_CHARS ? `…${out.stdout.slice(-OUTPUT_CHARS)}` : out.stdout;
    return { text: `exit ${out.exitCode}\n${stdout}`, ok: out.exitCode === 0 };
  } catch (e) {
    return fail(errorText(e));
  }
}
