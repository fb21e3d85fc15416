// What the page does for a snippet's `todo.*` call. Everything the page reaches (machines, the
// permission rules, the dialog, the backend) comes in through `HostDeps`, so the decisions here
// are the same in tests and in the chat.
import { decideShellScript, type MatchContext, type PermissionRules } from '../../lib/permissions';
import { COMMAND_ANSWER_GRACE_S } from '../../lib/realtime';
import { connectorOf, type Connector } from '../connections';

export const DEFAULT_COMMAND_TIMEOUT_S = 30;
export const CONNECT_REASON_MAX = 200;
export const MAX_COMMAND_TIMEOUT_S = 600;

export interface HostMachine {
  id: string;
  kind: 'device' | 'edge';
  folders: string[];
}

export interface ShowOptions {
  mime?: string;
  filename?: string;
  title?: string;
  alias?: string;
}

export interface HostDeps {
  // Throws "Machine list unavailable" when the lists never load; null without a machine.
  machine(): Promise<HostMachine | null>;
  rules(): { rules: PermissionRules; ctx: MatchContext };
  confirmCommand(cmd: string): Promise<boolean>;
  runCommand(machineId: string, cmd: string, timeoutS: number): Promise<string>;
  addChat(text: string): Promise<void>;
  show(data: Uint8Array<ArrayBuffer>, opts: ShowOptions): Promise<{ ref: unknown; blockId: unknown }>;
  // Opens the connector's sign-in window on the device and resolves when the user closes it.
  connect(deviceId: string, connector: Connector, reason: string): Promise<ConnectResult>;
}

export interface ConnectResult {
  connected: boolean;
  changed: boolean;
  deviceId: string;
}

// Tells the frame how long its call may still take: null while the user decides, else ms.
export type Hold = (ms: number | null) => void;

export const commandTimeout = (value: unknown): number => {
  const n = typeof value === 'number' && Number.isFinite(value) ? value : DEFAULT_COMMAND_TIMEOUT_S;
  return Math.min(MAX_COMMAND_TIMEOUT_S, Math.max(1, n));
};

const text = (v: unknown): string => (typeof v === 'string' ? v : v == null ? '' : String(v));

async function exec(args: Record<string, unknown>, deps: HostDeps, hold: Hold): Promise<{ stdout: string }> {
  const cmd = text(args.cmd);
  const machine = await deps.machine();
  if (!machine) throw new Error('No shell-capable machine connected');
  const { rules, ctx } = deps.rules();
  const decision = await decideShellScript(rules, machine.id, cmd, ctx);
  if (decision === 'deny') throw new Error('Command denied by permission settings');
  if (decision === 'ask') {
    hold(null);
    if (!(await deps.confirmCommand(cmd))) throw new Error('Command not approved by user');
  }
  const timeout = commandTimeout(args.timeout);
  // The frame waits as long as the device may take, and a little for the reply to travel.
  hold((timeout + COMMAND_ANSWER_GRACE_S + 10) * 1000);
  return { stdout: await deps.runCommand(machine.id, cmd, timeout) };
}

async function connect(args: Record<string, unknown>, deps: HostDeps, hold: Hold): Promise<ConnectResult> {
  const key = text(args.toolKey);
  const connector = connectorOf(key);
  if (!connector) throw new Error(`Unknown connector: ${key}`);
  const machine = await deps.machine();
  if (!machine || machine.kind !== 'device') throw new Error('No connectable machine online');
  // The user decides in a window of their own: the frame waits as long as that takes.
  hold(null);
  return deps.connect(machine.id, connector, text(args.reason).slice(0, CONNECT_REASON_MAX));
}

function showData(data: unknown): Uint8Array<ArrayBuffer> {
  if (typeof data === 'string') return new TextEncoder().encode(data) as Uint8Array<ArrayBuffer>;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) as ArrayBuffer);
  if (Array.isArray(data) && data.every((b) => Number.isInteger(b) && b >= 0 && b < 256)) return new Uint8Array(data as number[]);
  return new Uint8Array(0);
}

export async function runTodoCall(action: unknown, rawArgs: unknown, deps: HostDeps, hold: Hold = () => {}): Promise<unknown> {
  const args = rawArgs && typeof rawArgs === 'object' ? (rawArgs as Record<string, unknown>) : {};
  switch (action) {
    case 'exec':
      return exec(args, deps, hold);
    case 'chat': {
      const t = text(args.text);
      if (!t.trim()) throw new Error('text required');
      await deps.addChat(t);
      return { ok: true };
    }
    case 'show': {
      const bytes = showData(args.data);
      if (!bytes.byteLength) throw new Error('data required');
      const o = args.opts && typeof args.opts === 'object' ? (args.opts as Record<string, unknown>) : {};
      const opt = (k: string) => (typeof o[k] === 'string' && o[k] ? (o[k] as string) : undefined);
      return deps.show(bytes, { mime: opt('mime'), filename: opt('filename'), title: opt('title'), alias: opt('alias') });
    }
    case 'connect':
      return connect(args, deps, hold);
    default:
      throw new Error(`Unknown action: ${text(action)}`);
  }
}
