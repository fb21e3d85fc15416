import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const agentSettingsListQuery = () => trpc.agentSettings.list.queryOptions({});

export function useAgentSettingsList() {
  return useQuery(agentSettingsListQuery());
}
