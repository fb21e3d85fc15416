// The command names of the agent's first workspace, read when a mention is being typed.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { expandContext, firstWorkspace } from '../api/sendApi';
import { commandNames } from './matching';

export function useWorkspaceCommands(agentSettingsId: string | null, projectId: string, enabled: boolean) {
  const qc = useQueryClient();
  return useQuery({
    queryKey: ['workspace-commands', agentSettingsId],
    enabled,
    staleTime: 60_000,
    retry: false,
    queryFn: async () => {
      const workspace = await firstWorkspace(qc, agentSettingsId);
      if (!workspace) return { workspace: false, names: [] as string[] };
      return { workspace: true, names: commandNames(await expandContext(workspace, null, projectId).listSkills(workspace)) };
    },
  });
}
