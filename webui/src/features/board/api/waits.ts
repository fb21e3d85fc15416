import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const WAITS_REFRESH_MS = 60_000;

// The user's scheduled wake-ups, refreshed every minute.
export const waitListQuery = () => ({ ...trpc.wait.list.queryOptions({}), refetchInterval: WAITS_REFRESH_MS });
export const useWaits = () => useQuery(waitListQuery());
