// The user's agents and their settings: the records and their mutations, the effective settings
// for a todo, the machines an agent works on, the todo's session overrides, and the dialog.
export { agentSettingsListQuery, useAgentSettingsList } from './api/agentSettingsList';
export { globalAgentSettingsQuery, useGlobalAgentSettings } from './api/globalAgentSettings';
export { useEnsureAgentForSpec } from './api/agentMutations';
export { defaultApiKeyQuery } from './api/defaultApiKey';
export { AgentDialog } from './components/AgentDialog';
export { GLOBAL_AGENT_ID, useAgentDialogAddress } from './hooks/agentDialogAddress';
export { useTodoSessionPermissions, type TodoOverride } from './stores/todoSessionPermissions';
export { effectiveMachineConfigs, effectiveSettings, type EffectiveSettings } from './utils/effective';
export {
  agentMachines,
  cloudMode,
  deviceFolders,
  edgeFolders,
  isWorkspaceCapable,
  localDesktopOnline,
  primaryMachine,
  workspaceEdge,
  type CloudMode,
  type Machine,
  type MachineCatalogue,
} from './utils/machines';
export { normalizeModelId, thinkingLevels, type ThinkingLevel } from './utils/thinkingLevels';
