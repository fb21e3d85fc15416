import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const projectGroupsQuery = (projectId: string) => trpc.project.groups.queryOptions({ projectId });
export const useProjectGroups = (projectId: string | null) =>
  useQuery({ ...projectGroupsQuery(projectId ?? ''), enabled: Boolean(projectId) });
