// The user's API keys: the list, and the three changes, each refreshing the list and the default
// key the agents' screens show.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { showError, showSuccess } from '../../../components/ui/toast';

export const apiKeyListQuery = () => trpc.apiKey.list.queryOptions({});
export const useApiKeys = () => useQuery(apiKeyListQuery());

function useRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: trpc.apiKey.pathKey() });
}

export function useCreateApiKey() {
  const refresh = useRefresh();
  return useMutation(
    trpc.apiKey.create.mutationOptions({
      onSuccess: () => {
        showSuccess('API key created successfully');
        void refresh();
      },
      onError: () => showError('Error', 'Failed to create API key'),
    }),
  );
}

export function useSetDefaultApiKey() {
  const refresh = useRefresh();
  return useMutation(
    trpc.apiKey.setDefault.mutationOptions({
      onSettled: () => void refresh(),
      onError: () => showError('Error', 'Failed to make the key the default'),
    }),
  );
}

export function useDeleteApiKey() {
  const refresh = useRefresh();
  return useMutation(
    trpc.apiKey.delete.mutationOptions({
      onSuccess: () => showSuccess('API key deleted successfully'),
      onError: () => showError('Error', 'Failed to delete API key'),
      onSettled: () => void refresh(),
    }),
  );
}
