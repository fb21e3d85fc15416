// The user's agents and their settings: the records, the effective settings for a todo, the
// machines an agent works on, the todo's session overrides, and the dialog.
export { agentSettingsListQuery, useAgentSettingsList } from './api/agentSettingsList';
export { globalAgentSettingsQuery, useGlobalAgentSettings } from './api/globalAgentSettings';
export { defaultApiKeyQuery } from './api/defaultApiKey';
export { AgentDialog } from './components/AgentDialog';
export { useAgentDialogAddress } from './hooks/agentDialogAddress';
export { useTodoSessionPermissions } from './stores/todoSessionPermissions';
export { effectiveSettings } from './utils/effective';
export { agentMachines, edgeFolders, primaryMachine, workspaceEdge, workspaceMachine } from './utils/machines';
export { useMachineCatalogue } from './hooks/machineCatalogue';
export { useSaveMachineFolders, type FolderChange } from './api/machineFolders';
export type { MachineCatalogue } from './utils/machines';
