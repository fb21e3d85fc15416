// The one runner of commands on a user's machines: a bridge device through the backend's
// device.exec, an edge through its "execute_shell_command" function. Output comes back with the
// command's secrets masked, and nothing here logs a command.
import { rpc } from '../api/trpc';
import { errorText } from '../errors';
import { executeShellCommand } from '../realtime/devices';
import type { Machine } from './machine';
import { DEFAULT_TIMEOUT_MS, asCommand, deviceWireText, edgeWireText, firstWord, maskCommandSecrets, type DeviceCommand } from './command';

export interface RunOptions {
  timeoutMs?: number;
  // The backend's output mode ("raw" keeps the bytes; "text" lets it tidy them).
  output?: string;
  projectId?: string;
}

export interface RunResult {
  // null when the machine reported none (a time-out, or an edge that does not tell).
  exitCode: number | null;
  stdout: string;
  timedOut: boolean;
  truncated?: boolean;
}

// Runs `command` to completion and answers what the machine reported; a time-out is not an
// answer: it fails with "{first word} timed out after {ms}ms".
export async function runCommand(machine: Machine, command: DeviceCommand | string, opts: RunOptions = {}): Promise<RunResult> {
  const c = asCommand(command);
  const timeoutMs = opts.timeoutMs ?? DEFAULT_TIMEOUT_MS;
  let out: RunResult;
  try {
    out = machine.kind === 'bridge' ? await onDevice(machine.id, c, timeoutMs, opts) : await onEdge(machine.id, c, timeoutMs);
  } catch (e) {
    throw new Error(maskCommandSecrets(errorText(e), c));
  }
  if (out.timedOut) throw new Error(`${firstWord(c.cmd)} timed out after ${timeoutMs}ms`);
  return { ...out, stdout: maskCommandSecrets(out.stdout, c) };
}

async function onDevice(id: string, c: DeviceCommand, timeoutMs: number, opts: RunOptions): Promise<RunResult> {
  const out = await rpc().device.exec.mutate({ id, cmd: deviceWireText(c), timeoutMs, output: opts.output ?? 'raw', projectId: opts.projectId });
  return { exitCode: out.exitCode ?? null, stdout: out.stdout ?? '', timedOut: !!out.timedOut, truncated: out.truncated };
}

async function onEdge(id: string, c: DeviceCommand, timeoutMs: number): Promise<RunResult> {
  const { awaitingInput, ...out } = await runShellFunction(id, c, Math.max(1, Math.ceil(timeoutMs / 1000)));
  if (awaitingInput) throw new Error(AWAITING_INPUT);
  return out;
}

export const AWAITING_INPUT = 'Command is waiting for interactive input';

export interface ShellAnswer extends RunResult {
  // The command stopped at a prompt for the user's input.
  awaitingInput: boolean;
}

// The machine's own "execute_shell_command" function over the frontend socket, with its limit in
// seconds: how an edge runs commands, and how a snippet reaches whichever machine its agent
// works on. It reports what the machine said; the caller decides what a time-out means.
export async function runShellFunction(id: string, command: DeviceCommand | string, timeoutS: number): Promise<ShellAnswer> {
  const r = (await executeShellCommand(id, { cmd: edgeWireText(command), timeout: timeoutS })) as {
    result?: unknown;
    timedOut?: unknown;
    awaitingInput?: unknown;
    exitCode?: unknown;
  } | null;
  return {
    exitCode: typeof r?.exitCode === 'number' ? r.exitCode : null,
    stdout: typeof r?.result === 'string' ? r.result : '',
    timedOut: !!r?.timedOut,
    awaitingInput: !!r?.awaitingInput,
  };
}

// A run that reported a non-zero exit fails with its output, or "{word} exited {code}" when it
// printed nothing; a run without an exit code passes.
export function failOnExit(out: RunResult, word: string): RunResult {
  if (out.exitCode !== null && out.exitCode !== 0) throw new Error(out.stdout.trim() || `${word} exited ${out.exitCode}`);
  return out;
}

// The JSON variant: exit code 2 or empty output is "no result" (null); another non-zero code
// fails with the output or "{first word} exited {code}"; output that does not parse fails with
// "{first word} returned non-JSON stdout: " and its first 400 characters.
export async function runJson<T = unknown>(machine: Machine, command: DeviceCommand | string, opts: RunOptions = {}): Promise<T | null> {
  const c = asCommand(command);
  const out = await runCommand(machine, c, opts);
  const word = firstWord(c.cmd);
  if (out.exitCode === 2) return null;
  return parseJsonStdout<T>(failOnExit(out, word).stdout, word);
}

// A command's JSON output: empty output is null; output that does not parse fails with
// "{word} returned non-JSON stdout: " and its first 400 characters.
export function parseJsonStdout<T = unknown>(stdout: string, word: string): T | null {
  const text = stdout.trim();
  if (!text) return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    throw new Error(`${word} returned non-JSON stdout: ${text.slice(0, 400)}`);
  }
}

// For status checks and sign-ins: the command runs within `limitMs` on the machine (a bridge
// device's call waits 5 s longer, so the machine's own limit ends it first); any failure or
// time-out is "no result" (null), never an exception.
export async function runForResult(machine: Machine, command: DeviceCommand | string, limitMs: number, projectId?: string): Promise<RunResult | null> {
  try {
    const timeoutMs = machine.kind === 'bridge' ? limitMs + 5000 : limitMs;
    return await runCommand(machine, command, { timeoutMs, output: 'raw', projectId });
  } catch {
    return null;
  }
}
