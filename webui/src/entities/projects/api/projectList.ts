import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const projectListQuery = () => trpc.project.list.queryOptions({});
export const useProjectList = () => useQuery(projectListQuery());
