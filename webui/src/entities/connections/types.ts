// What a placement hands the panel: the machine, and the permission rules it edits.
import type { Decision, MatchContext, PermissionRules } from '../../lib/permissions';
import type { MachineTools, ToolMachine } from '../tools';

export interface PanelMachine extends ToolMachine {
  name: string;
  online: boolean;
  // What the machine last reported of its tools.
  tools: MachineTools | null;
}

export interface PanelPermissions {
  // The rules that decide for this machine now (merged where the placement layers them).
  rules: PermissionRules;
  ctx?: MatchContext;
  // Sets every request pattern given ("{machine id}:{tool}") to one decision.
  onSet(patterns: string[], decision: Decision): void;
}

export interface PanelContext {
  projectId?: string;
  // Places a prepared request where the user sends it to the agent; closes what shows the panel.
  onPrompt(text: string): void;
}
