// The user's agents and the API key they run with.
export { agentSettingsListQuery } from './api/agentSettingsList';
export { defaultApiKeyQuery } from './api/defaultApiKey';
