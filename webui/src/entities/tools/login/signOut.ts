// Signing an account of a tool out on a machine.
import { lastTextLine, runForResult, type Machine } from '../../../lib/device';
import type { ToolEntry } from '../catalog/types';
import { signOutCommand } from './background';
import { checkToolStatus, STATUS_LIMIT_MS } from './status';
import type { SignInOptions, SignInOutcome } from './types';

// null when the logout ran; else its last output line or a generic message.
export async function signOut(machine: Machine, key: string, entry: ToolEntry, account: string, opts: SignInOptions = {}): Promise<SignInOutcome> {
  const out = await runForResult(machine, signOutCommand(key, entry, account), STATUS_LIMIT_MS, opts.projectId);
  const status = await checkToolStatus(machine, key, entry, opts.projectId);
  if (status) opts.onStatus?.(status);
  await opts.rescan?.().catch(() => undefined);
  if (out && (out.exitCode === 0 || out.exitCode === null)) return null;
  return lastTextLine(out?.stdout ?? '') || `${entry.label} sign-out failed.`;
}
