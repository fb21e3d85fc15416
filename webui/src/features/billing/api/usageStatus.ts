// The session and weekly usage windows, asked again while one is used up or at the session's reset.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { usageStatusInterval } from '../utils/polling';

export const usageStatusQuery = (projectId?: string | null) =>
  trpc.billing.getUsageStatus.queryOptions(projectId ? { projectId } : {}, {
    refetchInterval: (q) => usageStatusInterval(q.state.data),
  });

export function useUsageStatus(projectId?: string | null) {
  return useQuery(usageStatusQuery(projectId));
}
