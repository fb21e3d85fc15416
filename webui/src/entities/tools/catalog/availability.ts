// Whether a tool can be installed on a machine from here, and if not, what the user can do
// instead: a tool without any install recipe, or a download that would be refused (no pinned
// checksum for the machine's platform), is said so on its card rather than offered an Install
// that can only fail.
import { binaryInstall } from './install';
import { platformKey } from './platform';
import type { ToolEntry } from './types';

export type Availability = { installable: true } | { installable: false; reason: string };

export function installAvailability(key: string, entry: ToolEntry, machine: { os?: string; arch?: string }): Availability {
  if (entry.manualInstall) return { installable: false, reason: entry.manualInstall };
  if (entry.installer !== 'binary') return { installable: true };
  const plan = binaryInstall(key, entry, platformKey(machine.os, machine.arch));
  if ('cmd' in plan) return { installable: true };
  return { installable: false, reason: `${plan.error} Install ${entry.label} on the machine yourself, then choose Rescan tools.` };
}
