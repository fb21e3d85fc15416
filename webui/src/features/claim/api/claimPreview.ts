// What a claim link offers. A claim link is used once: a failure is final, so it is never retried.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const claimPreviewQuery = (token: string) => trpc.claim.preview.queryOptions({ token }, { retry: false });

export function useClaimPreview(token: string, enabled: boolean) {
  return useQuery({ ...claimPreviewQuery(token), enabled });
}
