// Taking a shared project: the backend copies it into a project of the user's. The project list
// changes with it.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export function useRedeemClaim() {
  const qc = useQueryClient();
  return useMutation({
    ...trpc.claim.redeem.mutationOptions(),
    onSuccess: () => qc.invalidateQueries({ queryKey: trpc.project.pathKey() }),
  });
}
