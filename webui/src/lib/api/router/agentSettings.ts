import { input, t } from './procedure';

export interface AgentSettings extends GlobalAgentSettings {
  id: string;
  name: string;
  color?: string | null;
  contextDocuments?: { id: string; originalName?: string; fileSize?: number; [key: string]: unknown }[];
  isDefault?: boolean;
  isSetupAgent?: boolean;
  // The brand agent: its todos show the project's brand workspace.
  isBrandAgent?: boolean;
}
// An agent's tool server on one machine; "quelmo" is an older name of "quelmo_edge".
export interface EdgeMcpConfig {
  enabled?: boolean;
  deviceType?: string;
  quelmo_edge?: { workspacePaths: string[] };
  quelmo?: { workspacePaths: string[] };
}
// Agent settings: an agent's own values, and the user's defaults for what an agent leaves open.
export interface PermissionLists {
  allow: string[];
  ask: string[];
  deny: string[];
}
// false: off; true or "on": always; "auto": only while no local desktop is online.
export type MachineEnabled = boolean | 'on' | 'auto';
export interface DeviceAgentConfig {
  workspacePaths?: string[];
  enabled?: MachineEnabled;
}
export interface GlobalAgentSettings {
  systemMessage?: string;
  model?: string | null;
  thinkingLevel?: string | null;
  permissions?: PermissionLists;
  devicesConfig?: Record<string, DeviceAgentConfig>;
  edgesMcpConfigs?: Record<string, EdgeMcpConfig>;
}
export interface AgentSettingsUpdates extends GlobalAgentSettings {
  name?: string;
  color?: string | null;
  contextDocuments?: AgentSettings['contextDocuments'];
}

export const agentSettingsRouter = t.router({
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as AgentSettings[]),
  // The desktop application's -w folders.
  create: t.procedure.input(input<{ name?: string }>()).mutation(() => ({}) as AgentSettings),
  updateEdgeMCPConfig: t.procedure
    .input(input<{ agentSettingsId: string; edgeId: string; mcpName: 'quelmo_edge'; config: { workspacePaths: string[] } }>())
    .mutation(() => ({}) as AgentSettings),
  get: t.procedure.input(input<{ agentSettingsId: string }>()).query(() => ({}) as AgentSettings),
  getGlobal: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as GlobalAgentSettings),
  update: t.procedure
    .input(input<{ agentSettingsId: string; updates: AgentSettingsUpdates }>())
    .mutation(() => ({}) as AgentSettings),
  updateGlobal: t.procedure.input(input<GlobalAgentSettings>()).mutation(() => ({}) as GlobalAgentSettings),
  delete: t.procedure.input(input<{ agentSettingsId: string }>()).mutation(() => ({ ok: true })),
  reorder: t.procedure.input(input<{ agentSettingsIds: string[] }>()).mutation(() => [] as AgentSettings[]),
  ensureForSpec: t.procedure.input(input<{ specId: string }>()).mutation(() => ({}) as AgentSettings),
});
