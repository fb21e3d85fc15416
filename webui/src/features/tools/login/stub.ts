// Sign-ins to tools on a user's machines. (Interface: not built yet.)
import type { ToolEntry } from '../catalog/types';
import type { ToolMachine } from '../ops/types';
import type { LoginKind, SignInHandle, SignInOptions, SignInOutcome, ToolStatus } from './types';

const notYet = (): never => {
  throw new Error('not built yet');
};

export function loginKind(entry: ToolEntry): LoginKind {
  void entry;
  return notYet();
}

// The names of the "<name>" placeholders of a login command, in order, each once: the fields of
// the credentials form.
export function loginPlaceholders(loginCmd: string): string[] {
  void loginCmd;
  return notYet();
}

// Whether a credentials field is masked when typed.
export function isMaskedField(name: string): boolean {
  void name;
  return notYet();
}

export async function checkToolStatus(machine: ToolMachine, key: string, entry: ToolEntry, projectId?: string): Promise<ToolStatus | null> {
  void machine, key, entry, projectId;
  return notYet();
}

// Signs in with the values typed for the placeholders (by name).
export async function signInWithValues(machine: ToolMachine, key: string, entry: ToolEntry, values: Record<string, string>, opts: SignInOptions = {}): Promise<SignInOutcome> {
  void machine, key, entry, values, opts;
  return notYet();
}

export function startSignIn(machine: ToolMachine, key: string, entry: ToolEntry, opts: SignInOptions = {}): SignInHandle {
  void machine, key, entry, opts;
  return notYet();
}

export async function signOut(machine: ToolMachine, key: string, entry: ToolEntry, account: string, opts: SignInOptions = {}): Promise<SignInOutcome> {
  void machine, key, entry, account, opts;
  return notYet();
}
