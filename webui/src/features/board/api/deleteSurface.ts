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
  return (surfaceId: string) => del.mutate({ projectId, surfaceId });
}
