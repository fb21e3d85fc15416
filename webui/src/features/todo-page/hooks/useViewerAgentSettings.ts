// The viewer's agent settings. They say nothing about someone else's todo (its agent, brand or
// edge are the owner's), so a read-only page neither asks for them nor reads them from the cache.
import { useQuery } from '@tanstack/react-query';
import { agentSettingsListQuery, globalAgentSettingsQuery } from '../../../entities/agents';

export function useViewerAgentSettings(readOnly: boolean) {
  const global = useQuery({ ...globalAgentSettingsQuery(), enabled: !readOnly });
  const agentList = useQuery({ ...agentSettingsListQuery(), enabled: !readOnly });
  return {
    globalLoaded: global.isSuccess,
    globalSettings: readOnly ? undefined : global.data,
    agents: readOnly ? undefined : agentList.data,
  };
}
