// The one builder of the commands the web UI runs on a user's machine. A command is its text,
// which may be stored, shown and logged, and the secrets it reads from its environment, which
// join the text only on the way out and are masked wherever output comes back.
import { quotePosix } from '../shell/quote';

// Keeps npm-based tools from printing update banners into the output the caller parses.
export const COMMAND_PREFIX = 'export NO_UPDATE_NOTIFIER=1; ';
export const DEFAULT_TIMEOUT_MS = 10_000;
export const MASK = '•••';

export interface DeviceCommand {
  // Shell text; it names secrets only as "$NAME" references to `env`.
  cmd: string;
  // Environment variables (shell identifiers) holding what the user typed into a form.
  env?: Readonly<Record<string, string>>;
}

const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

export const asCommand = (command: DeviceCommand | string): DeviceCommand =>
  typeof command === 'string' ? { cmd: command } : command;

// The word error messages name the command by.
export function firstWord(cmd: string): string {
  return cmd.trimStart().split(/\s+/)[0] ?? '';
}

// "export NAME='value'; " per variable: `export` is a shell builtin, so the values reach the
// environment of what the command starts without ever being a process argument.
export function envAssignments(env: Readonly<Record<string, string>> = {}): string {
  let out = '';
  for (const [name, value] of Object.entries(env)) {
    if (!IDENTIFIER.test(name)) throw new Error(`Not an environment variable name: ${name}`);
    out += `export ${name}=${quotePosix(value)}; `;
  }
  return out;
}

// What goes over the wire to a bridge device (device.exec).
export function deviceWireText(command: DeviceCommand | string): string {
  const c = asCommand(command);
  return COMMAND_PREFIX + envAssignments(c.env) + c.cmd;
}

// What goes over the wire to an edge ("execute_shell_command").
export function edgeWireText(command: DeviceCommand | string): string {
  const c = asCommand(command);
  return envAssignments(c.env) + c.cmd;
}

// Every secret value in `text` replaced by "•••" (longer values first, so that a value inside
// another is not left half-shown).
export function maskSecrets(text: string, values: Iterable<string>): string {
  const list = [...new Set(values)].filter((v) => v.length > 0).sort((a, b) => b.length - a.length);
  let out = text;
  for (const v of list) out = out.split(v).join(MASK);
  return out;
}

export const maskCommandSecrets = (text: string, command: DeviceCommand | string): string =>
  maskSecrets(text, Object.values(asCommand(command).env ?? {}));
