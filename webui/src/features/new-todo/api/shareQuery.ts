// A shared prompt. A share link that fails has failed for good: never retried.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const shareQuery = (id: string) => trpc.share.get.queryOptions({ id }, { retry: false });

export function useShare(id: string) {
  return useQuery(shareQuery(id));
}
