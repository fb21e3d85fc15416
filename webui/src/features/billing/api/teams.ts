// The teams the user belongs to. A screen waiting for a newly bought team plan polls it.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { teamPollInterval } from '../utils/polling';

export const teamsQuery = () => trpc.billing.getTeams.queryOptions({});

export function useTeams(waitingSince: number | null = null, userId: string | null = null) {
  return useQuery({ ...teamsQuery(), refetchInterval: (q) => teamPollInterval(q.state.data, userId, waitingSince) });
}
