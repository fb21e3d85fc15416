import { trpc } from '../../../lib/api/trpc';

export const agentSettingsListQuery = () => trpc.agentSettings.list.queryOptions({});
