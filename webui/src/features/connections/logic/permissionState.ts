// What the agent may do with a capability on one machine: each pattern's state, a group's state
// (the strictest of its members, "MIX" when they differ) and the built-in device groups.
import { decide, stricter, type Decision, type MatchContext, type PermissionRules } from '../../../lib/permissions';

export interface StateText {
  switchLabel: string;
  badge: string;
  help: string;
  hint: string;
}

export const STATE_TEXT: Readonly<Record<Decision, StateText>> = {
  allow: { switchLabel: 'Auto', badge: 'AUTO', help: 'Visible to AI — runs without asking', hint: 'just runs' },
  ask: { switchLabel: 'Ask', badge: 'ASK', help: 'Visible to AI — asks before each use', hint: 'confirm first' },
  deny: { switchLabel: 'Off', badge: 'OFF', help: 'Hidden from AI — unavailable for use', hint: 'hidden' },
};
export const MIXED_TEXT = { badge: 'MIX', help: 'Some actions are on, others off' } as const;

export interface GroupState {
  // The strictest member's state: what the group counts as.
  state: Decision;
  mixed: boolean;
}

export function groupState(states: readonly Decision[]): GroupState {
  if (!states.length) return { state: 'ask', mixed: false };
  const state = states.reduce(stricter);
  return { state, mixed: states.some((s) => s !== states[0]) };
}

export const badgeOf = (g: GroupState) => (g.mixed ? MIXED_TEXT.badge : STATE_TEXT[g.state].badge);
export const helpOf = (g: GroupState) => (g.mixed ? MIXED_TEXT.help : STATE_TEXT[g.state].help);

export interface CapabilityGroup {
  key: string;
  label: string;
  description: string;
  patterns: { pattern: string; label: string }[];
  // The catalogue key of the tool that brings it; such groups exist only on edges.
  edgeTool?: string;
}

export const DEVICE_GROUPS: readonly CapabilityGroup[] = [
  {
    key: 'filesystem',
    label: 'Filesystem',
    description: "Read, create, edit and list files in this device's workspace.",
    patterns: [
      { pattern: 'device:READ', label: 'Read' },
      { pattern: 'device:WRITE', label: 'Create' },
      { pattern: 'device:UPDATE', label: 'Edit' },
      { pattern: 'device:LIST', label: 'List' },
    ],
  },
  { key: 'bash', label: 'Bash', description: 'Execute shell commands on this device.', patterns: [{ pattern: 'device:BASH', label: 'Bash' }] },
  {
    key: 'explore',
    label: 'Explore',
    description: 'Read-only sub-agent that maps a codebase and surfaces relevant files (qlm-explore).',
    patterns: [{ pattern: 'device:quellmoth-explore', label: 'Explore' }],
    edgeTool: 'qlm-explore',
  },
  {
    key: 'review',
    label: 'Review',
    description: 'Sub-agent that reviews a git diff against a stated goal (qlm-review).',
    patterns: [{ pattern: 'device:quellmoth-review', label: 'Review' }],
    edgeTool: 'qlm-review',
  },
];

// A bridge device offers only the groups that need no extra tool.
export const groupsFor = (kind: 'device' | 'edge'): readonly CapabilityGroup[] => (kind === 'device' ? DEVICE_GROUPS.filter((g) => !g.edgeTool) : DEVICE_GROUPS);

// The request a pattern makes on one machine: "device:BASH" on machine m is "m:BASH".
export const onMachine = (pattern: string, machineId: string) => `${machineId}:${pattern.slice(pattern.indexOf(':') + 1)}`;

export function patternState(rules: PermissionRules, pattern: string, machineId: string, ctx: MatchContext = {}): Decision {
  return decide(rules, onMachine(pattern, machineId), ctx);
}

export function capabilityState(rules: PermissionRules, group: CapabilityGroup, machineId: string, ctx: MatchContext = {}): GroupState {
  return groupState(group.patterns.map((p) => patternState(rules, p.pattern, machineId, ctx)));
}
