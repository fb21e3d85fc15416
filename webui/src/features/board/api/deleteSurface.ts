import { useCallback } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';

export function useDeleteSurface(projectId: string) {
  const qc = useQueryClient();
  const del = useMutation(
    trpc.project.deleteSurface.mutationOptions({
      onError: (e) => showError('Error', errorText(e)),
      onSettled: () => qc.invalidateQueries({ queryKey: trpc.project.surfaces.queryKey({ projectId }) }),
    }),
  );
  const { mutate } = del;
  // One function while the project stays: the board's cards take it and are not drawn again.
  return useCallback((surfaceId: string) => mutate({ projectId, surfaceId }), [mutate, projectId]);
}
