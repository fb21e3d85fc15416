// Sign-in with values the user typed into the credentials form ("api-key" logins).
import { lastTextLine, maskSecrets, runForResult, type Machine } from '../../../lib/device';
import type { ToolEntry } from '../catalog/types';
import { fillPlaceholders } from './kinds';
import { checkToolStatus } from './status';
import type { SignInOptions, SignInOutcome } from './types';

export const KEY_LOGIN_LIMIT_MS = 60_000;
const SHOWN_LINE_CHARS = 200;

// null when signed in; else what to tell the user (never a typed value).
export async function signInWithValues(machine: Machine, key: string, entry: ToolEntry, values: Record<string, string>, opts: SignInOptions = {}): Promise<SignInOutcome> {
  const failed = `${entry.label} sign-in failed.`;
  if (!entry.loginCmd) return failed;
  let login;
  try {
    login = fillPlaceholders(entry.loginCmd, values);
  } catch (e) {
    return e instanceof Error ? e.message : failed;
  }
  const out = await runForResult(machine, { ...login, cmd: `{ ${login.cmd}; } 2>&1` }, KEY_LOGIN_LIMIT_MS, opts.projectId);
  // An edge that reports no exit code is judged by the status check alone.
  if (!out || (out.exitCode !== null && out.exitCode !== 0)) {
    // The runner masked the values already; typed values are masked here once more so that no
    // path to the screen depends on the other.
    const line = maskSecrets(lastTextLine(out?.stdout ?? ''), Object.values(values)).slice(0, SHOWN_LINE_CHARS);
    return line || failed;
  }
  const status = await checkToolStatus(machine, key, entry, opts.projectId);
  if (status) opts.onStatus?.(status);
  if (!status) return 'Setup finished, but this host could not be checked. Check its connection before trying again.';
  if (!status.authenticated) return `${entry.label} setup finished, but its connection check failed. Check the credentials and configuration.`;
  await opts.rescan?.().catch(() => undefined);
  return null;
}
