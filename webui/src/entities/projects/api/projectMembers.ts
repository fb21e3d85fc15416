import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const projectMembersQuery = (projectId: string) => trpc.project.members.queryOptions({ projectId });
export const useProjectMembers = (projectId: string | null) =>
  useQuery({ ...projectMembersQuery(projectId ?? ''), enabled: Boolean(projectId) });
