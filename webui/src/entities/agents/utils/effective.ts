// What an agent works with for one todo: its own values over the user's defaults, and the
// todo's overrides over both.
import { mergeRules, normalizeRules, type PermissionRules } from '../../../lib/permissions';
import type { AgentSettings, DeviceAgentConfig, EdgeMcpConfig, GlobalAgentSettings } from '../../../lib/api/router';
import type { TodoOverride } from '../stores/todoSessionPermissions';
import { catalogueFolders, type MachineCatalogue } from './machines';

export interface EffectiveSettings {
  model: string | null;
  modelInherited: boolean;
  thinkingLevel: string | null;
  thinkingInherited: boolean;
  permissions: PermissionRules;
}

export function effectiveSettings(
  agent: Partial<AgentSettings> | null | undefined,
  global: GlobalAgentSettings | null | undefined,
  override: TodoOverride | null | undefined,
): EffectiveSettings {
  const own = (v: string | null | undefined) => (v ? v : null);
  const model = own(override?.model) ?? own(agent?.model) ?? own(global?.model);
  const thinking = own(override?.thinkingLevel) ?? own(agent?.thinkingLevel) ?? own(global?.thinkingLevel);
  const base = mergeRules(normalizeRules(global?.permissions), normalizeRules(agent?.permissions));
  return {
    model,
    modelInherited: !own(override?.model) && !own(agent?.model) && !!own(global?.model),
    thinkingLevel: thinking,
    thinkingInherited: !own(override?.thinkingLevel) && !own(agent?.thinkingLevel) && !!own(global?.thinkingLevel),
    permissions: override?.permissions ? mergeRules(base, normalizeRules(override.permissions)) : base,
  };
}

// The agent's machine settings with what it leaves open filled in from the catalogue: without
// any edge settings, every online edge (and the edges this page serves) with its folders; every
// online device it has no entry for, with the device's folders.
export function effectiveMachineConfigs(
  agent: Partial<AgentSettings>,
  catalogue: MachineCatalogue,
  pageEdges: { id: string; workspacePaths: string[] }[] = [],
): { edgesMcpConfigs: Record<string, EdgeMcpConfig>; devicesConfig: Record<string, DeviceAgentConfig> } {
  const edgesMcpConfigs: Record<string, EdgeMcpConfig> = { ...(agent.edgesMcpConfigs ?? {}) };
  if (!agent.edgesMcpConfigs) {
    for (const e of catalogue.edges) {
      if (e.status === 'ONLINE') edgesMcpConfigs[e.id] = { enabled: true, deviceType: e.deviceType, quelmo_edge: { workspacePaths: catalogueFolders(e) } };
    }
    for (const e of pageEdges) edgesMcpConfigs[e.id] = { enabled: true, quelmo_edge: { workspacePaths: e.workspacePaths } };
  }
  const devicesConfig: Record<string, DeviceAgentConfig> = { ...(agent.devicesConfig ?? {}) };
  for (const d of catalogue.devices) {
    const folders = catalogueFolders(d);
    if (d.status === 'ONLINE' && !(d.id in devicesConfig) && folders.length) devicesConfig[d.id] = { workspacePaths: folders };
  }
  return { edgesMcpConfigs, devicesConfig };
}
