import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const globalAgentSettingsQuery = () => trpc.agentSettings.getGlobal.queryOptions({});

export function useGlobalAgentSettings() {
  return useQuery(globalAgentSettingsQuery());
}
