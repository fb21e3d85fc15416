// A template's requirements: "cli:<tool>", "extension:<name>" or "codebase:<folder>"; anything
// else is shown as it stands.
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
  // Tools a connected machine reported, lower case.
  tools: ReadonlySet<string>;
  hasFolders: boolean;
  hasExtension: boolean;
}

// Whether this user's machines meet the requirement; null when nothing here can tell.
export function requirementMet(r: Requirement, m: Machines): boolean | null {
  if (r.kind === 'cli') return m.tools.has(r.name.toLowerCase());
  if (r.kind === 'extension') return m.hasExtension;
  if (r.kind === 'codebase') return m.hasFolders;
  return null;
}
