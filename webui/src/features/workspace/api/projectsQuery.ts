// The user's projects.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const projectsQuery = () => trpc.project.list.queryOptions({});

export function useProjects(enabled = true) {
  return useQuery({ ...projectsQuery(), enabled });
}
