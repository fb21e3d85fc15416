// The user's agents and their settings: the records and their edits, the effective settings for
// a todo, the machines an agent works on and the todo's session overrides. The agent dialog is
// features/agents.
export { agentSettingsListQuery, useAgentSettingsList } from './api/agentSettingsList';
export { globalAgentSettingsQuery, useGlobalAgentSettings } from './api/globalAgentSettings';
export { useUpdateGlobalAgentSettings } from './api/updateGlobalAgentSettings';
export { defaultApiKeyQuery } from './api/defaultApiKey';
export { useCreateAgent, useDeleteAgent, useMoveAgent, useUpdateAgent, useUpdateEdgeFolders } from './api/agentMutations';
export { useUpdateTodoAgent } from './api/todoAgent';
export { useSaveMachineFolders, type FolderChange } from './api/machineFolders';
export { useTodoSessionPermissions } from './stores/todoSessionPermissions';
export { effectiveSettings } from './utils/effective';
export {
  agentMachines,
  cloudMode,
  edgeFolders,
  followsGlobalCloudMode,
  localDesktopOnline,
  machineSwitches,
  primaryMachine,
  withMachineEnabled,
  workspaceEdge,
  workspaceMachine,
  type CloudMode,
  type Machine,
  type MachineCatalogue,
} from './utils/machines';
export { thinkingLevels } from './utils/thinkingLevels';
export { useMachineCatalogue } from './hooks/machineCatalogue';

// Which agent the agent dialog shows, as the address carries it.
export { useAgentDialogAddress, GLOBAL_AGENT_ID } from './hooks/agentDialogAddress';
