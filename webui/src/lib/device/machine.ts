// A machine is named by its kind and id: a bridge device and an edge may share an id, and every
// other field of a machine (its name, presence, tools) changes with its reports.
import { useMemo } from 'react';

// A bridge device (the backend's device.exec) or an edge (its "execute_shell_command").
export type MachineKind = 'bridge' | 'edge';

export interface Machine {
  kind: MachineKind;
  id: string;
}

const KINDS: readonly MachineKind[] = ['bridge', 'edge'];

// The machine's name as one text, for React keys and for hooks that depend on the machine.
export const machineKey = (m: Machine): string => `${m.kind}:${m.id}`;

// The machine a key names (the id may hold colons too); null for a text no machine has as key.
export function machineOfKey(key: string): Machine | null {
  const at = key.indexOf(':');
  const kind = key.slice(0, at) as MachineKind;
  if (at < 0 || !KINDS.includes(kind) || at === key.length - 1) return null;
  return { kind, id: key.slice(at + 1) };
}

// Only the machine's kind and id, as one object for as long as they stay: what a command on the
// machine needs, and safe in a hook's dependencies while the machine's reports come and go.
export function useMachineIdentity(machine: Machine): Machine {
  const key = machineKey(machine);
  return useMemo(() => machineOfKey(key)!, [key]);
}
