// What kind of sign-in a catalogue entry has, and the typed values its login command takes.
import type { DeviceCommand } from '../../../lib/device';
import type { ToolEntry } from '../catalog/types';
import type { LoginKind } from './types';

const PLACEHOLDER = /<([A-Za-z_][A-Za-z0-9_]*)>/g;
// A placeholder may only be the value of an environment assignment ("NAME=<name>", as a prefix of
// a command or after `export`): anywhere else the value would become a program argument, which
// every local user can read in the process list.
const ASSIGNMENT_BEFORE = /(?:^|[\s;&|(])[A-Za-z_][A-Za-z0-9_]*=$/;
// What the browser-opener shims write for every link a login hands to a browser.
export const OPENED_LINK_PATTERN = 'OPEN_URL: (https?://\\S+)';
const MASKED_FIELD = /password|token|secret|key|jsessionid|li_at/i;

export function loginPlaceholders(loginCmd: string): string[] {
  return [...new Set([...loginCmd.matchAll(PLACEHOLDER)].map((m) => m[1]!))];
}

export const isMaskedField = (name: string): boolean => MASKED_FIELD.test(name);

// The patterns a sign-in link is looked for with: the entry's own, then the shims' (for a tool
// that opens a browser).
export function linkPatterns(entry: ToolEntry): string[] {
  const out = entry.oauthUrlPattern ? [entry.oauthUrlPattern] : [];
  if (!entry.loginNoBrowser) out.push(OPENED_LINK_PATTERN);
  return out;
}

export function loginKind(entry: ToolEntry): LoginKind {
  if (!entry.loginCmd) return 'none';
  if (loginPlaceholders(entry.loginCmd).length > 0) return 'api-key';
  if (entry.deviceCodePattern) return 'device-code';
  if (linkPatterns(entry).length > 0) {
    if (entry.oauthCallbackPort) return 'oauth-callback';
    return entry.stdinPaste ? 'oauth-paste' : 'oauth-open';
  }
  return 'interactive';
}

// The login command with its typed values: each "<name>" becomes a reference to an exported
// variable that holds the value, so the value reaches the tool through the assignment the
// catalogue wrote and never appears in the command's text or in any process's arguments.
export function fillPlaceholders(loginCmd: string, values: Readonly<Record<string, string>>): DeviceCommand {
  const names = loginPlaceholders(loginCmd);
  const env: Record<string, string> = {};
  names.forEach((name, i) => (env[`QLM_SECRET_${i}`] = values[name] ?? ''));
  const cmd = loginCmd.replace(PLACEHOLDER, (whole, name: string, offset: number) => {
    if (!ASSIGNMENT_BEFORE.test(loginCmd.slice(0, offset))) throw new Error(`The sign-in command passes ${whole} as a program argument`);
    return `"$QLM_SECRET_${names.indexOf(name)}"`;
  });
  return { cmd, env };
}
