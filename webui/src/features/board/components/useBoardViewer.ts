// Who looks at the board: the signed-in user, the agent their new todos go to, whether they own
// the project, and whether a private group is offered (a project shared with others).
import { useQuery } from '@tanstack/react-query';
import type { Project } from '../../../lib/api/router';
import { agentSettingsListQuery } from '../../../entities/agents';
import { useAppUser } from '../../../entities/auth';

export function useBoardViewer(projectId: string, project: Project | undefined) {
  const user = useAppUser();
  const agents = useQuery(agentSettingsListQuery());
  const userId = user?.id ?? null;
  return {
    userId,
    agentSettingsId: user?.projectIdToAgentId?.[projectId] ?? agents.data?.find((a) => a.isDefault)?.id ?? null,
    isOwner: Boolean(userId && project?.ownerId === userId),
    privateOffered: Boolean(userId) && (project?.memberCount ?? 1) > 1,
  };
}
