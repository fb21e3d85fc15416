// A template's requirements: "cli:<tool>", "extension:<name>" or "codebase:<folder>"; anything
// else is shown as it stands. Which of them this user's machines meet, and on which machines a
// CLI tool could still be installed.
import type { Device } from '../../../lib/api/router';

export type RequirementKind = 'cli' | 'extension' | 'codebase' | 'other';

export interface Requirement {
  kind: RequirementKind;
  name: string;
  text: string;
}

export function parseRequirement(text: string): Requirement {
  const m = /^(cli|extension|codebase):(.*)$/.exec(text.trim());
  if (!m) return { kind: 'other', name: text.trim(), text };
  return { kind: m[1] as RequirementKind, name: m[2]!.trim(), text };
}

export interface Machines {
  // Tools a connected machine reported installed, lower case.
  tools: ReadonlySet<string>;
  hasFolders: boolean;
  hasExtension: boolean;
}

// The tools one machine reports installed, lower case.
export function installedTools(d: Device): Set<string> {
  const found = new Set<string>();
  for (const [key, state] of Object.entries(d.metadata?.installedTools ?? {})) if (state?.installed) found.add(key.toLowerCase());
  return found;
}

export function machinesOf(devices: readonly Device[] | undefined, hasExtension: boolean, installedHere: Iterable<string> = []): Machines {
  const tools = new Set<string>([...installedHere].map((t) => t.toLowerCase()));
  for (const d of devices ?? []) for (const t of installedTools(d)) tools.add(t);
  return { tools, hasFolders: (devices ?? []).some((d) => (d.workspacePaths?.length ?? 0) > 0), hasExtension };
}

// Whether this user's machines meet the requirement; null when nothing here can tell.
export function requirementMet(r: Requirement, m: Machines): boolean | null {
  if (r.kind === 'cli') return m.tools.has(r.name.toLowerCase());
  if (r.kind === 'extension') return m.hasExtension;
  if (r.kind === 'codebase') return m.hasFolders;
  return null;
}

// The machines a tool can be installed on: connected ones that do not report it.
export const installTargets = (devices: readonly Device[] | undefined, tool: string): Device[] =>
  (devices ?? []).filter((d) => d.status === 'ONLINE' && !installedTools(d).has(tool.toLowerCase()));
