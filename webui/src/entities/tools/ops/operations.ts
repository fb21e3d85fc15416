// Tool operations: install, uninstall, update and forget run on the machine through the backend,
// which streams the output under the operation's id and answers with the result. When the
// answer is lost on the way (no status, or a gateway's 502 to 504) the result still arrives in
// the stream's last message, so the operation waits for it before giving up.
import { errorText } from '../../../lib/errors';
import { rpc } from '../../../lib/api/trpc';
import { onToolOutput } from '../../../lib/realtime';
import { httpStatusOf } from '../../projects';
import { toolEntry } from '../catalog/catalog';
import { setMachineTools } from './machineTools';
import { isOfflineRefusal, markReachable, markUnreachable } from '../../devices';
import { currentToolOp, OUTPUT_MAX_CHARS, toolOp, useToolOpRegistry } from './registry';
import type { ToolMachine, ToolOpAnswer, ToolOperation, ToolOpKind } from './types';

export const LOST_ANSWER_WAIT_MS = 7 * 60_000;

export interface ToolOpOptions {
  // No installer window.
  quiet?: boolean;
}

const running = new Map<string, Promise<ToolOperation>>();

// Lost on the way, not refused: the device may still be working on it.
function answerLost(e: unknown): boolean {
  const status = httpStatusOf(e);
  return status === undefined || status === 502 || status === 503 || status === 504;
}

const hasLogin = (toolKey: string) => !!toolEntry(toolKey)?.loginCmd;

function closesByItself(op: ToolOperation, answer: ToolOpAnswer): boolean {
  if (!answer.cmd) return true;
  if (op.kind === 'forget') return true;
  return op.kind === 'install' && answer.ok && hasLogin(op.toolKey);
}

function newOperation(machine: ToolMachine, toolKey: string, kind: ToolOpKind): ToolOperation {
  return {
    id: crypto.randomUUID(),
    hostId: machine.id,
    toolKey,
    kind,
    status: 'installing',
    error: null,
    notice: null,
    cmd: null,
    output: '',
    exitCode: null,
  };
}

async function drive(machine: ToolMachine, op: ToolOperation): Promise<ToolOperation> {
  const registry = useToolOpRegistry.getState();
  let delivered!: (answer: ToolOpAnswer) => void;
  const streamed = new Promise<ToolOpAnswer>((resolve) => (delivered = resolve));
  const stop = onToolOutput(op.id, machine.id, ({ chunk, result }) => {
    if (typeof chunk === 'string') registry.append(op.id, chunk);
    if (result && typeof result === 'object') delivered(result as ToolOpAnswer);
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    let answer: ToolOpAnswer;
    try {
      answer = await Promise.race([
        rpc().device.toolOp.mutate({ id: machine.id, toolKey: op.toolKey, kind: op.kind, operationId: op.id }),
        streamed,
      ]);
    } catch (e) {
      const message = errorText(e);
      if (!answerLost(e)) {
        if (isOfflineRefusal(e)) markUnreachable(machine.id);
        return finish(op.id, { ok: false, error: message });
      }
      registry.update(op.id, { notice: `Connection dropped (${message}), still waiting for the device…` });
      const gaveUp = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), LOST_ANSWER_WAIT_MS)));
      const late = await Promise.race([streamed, gaveUp]);
      if (!late) {
        return finish(op.id, {
          ok: false,
          error: `Lost connection to the server (${message}) and no result arrived within 7 min. The ${op.kind} may still have finished on the device: rescan its tools to check.`,
        });
      }
      answer = late;
    }
    if (answer.tools && typeof answer.tools === 'object') setMachineTools(machine, answer.tools);
    markReachable(machine.id);
    return finish(op.id, answer);
  } finally {
    clearTimeout(timer);
    stop();
  }
}

function finish(id: string, answer: ToolOpAnswer): ToolOperation {
  const registry = useToolOpRegistry.getState();
  const op = toolOp(id)!;
  const change: Partial<ToolOperation> = {
    status: answer.ok ? 'success' : 'error',
    error: answer.ok ? null : answer.error || `The ${op.kind} failed.`,
    notice: null,
    cmd: answer.cmd ?? op.cmd,
    exitCode: typeof answer.exitCode === 'number' ? answer.exitCode : null,
  };
  // The answer's output is the whole log; what streamed is kept when it brings none.
  if (typeof answer.output === 'string' && answer.output.length >= op.output.length) change.output = answer.output.slice(-OUTPUT_MAX_CHARS);
  registry.update(id, change);
  if (closesByItself(op, answer)) registry.closeWindow(id);
  return toolOp(id)!;
}

// Starts an operation, or joins the running one of the same kind; false when another kind runs on
// that tool. Resolves with the ended operation; never rejects.
export function runToolOp(
  machine: ToolMachine,
  toolKey: string,
  kind: ToolOpKind,
  options: ToolOpOptions = {},
): Promise<ToolOperation | false> {
  const current = currentToolOp(machine.id, toolKey);
  if (current?.status === 'installing') {
    const joined = running.get(current.id);
    return current.kind === kind && joined ? joined : Promise.resolve(false);
  }
  const op = newOperation(machine, toolKey, kind);
  const registry = useToolOpRegistry.getState();
  registry.add(op, machine);
  if (!options.quiet) registry.openWindow(op.id);
  const done = drive(machine, op).finally(() => running.delete(op.id));
  running.set(op.id, done);
  return done;
}

export async function cancelToolOp(operationId: string): Promise<void> {
  const op = toolOp(operationId);
  if (!op) return;
  try {
    await rpc().device.cancelToolOp.mutate({ id: op.hostId, operationId });
  } catch (e) {
    throw new Error(`Cancel failed: ${errorText(e)}`);
  }
}
