// Saving a project's brand and voice: the cached context shows the change at once and is put
// back with an "Error" toast when the service refuses it. A project without a context gets one.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { showError, showSuccess } from '../../../components/ui/toast';
import { optimisticCache } from '../../../lib/api/optimistic';
import { rpc, trpc } from '../../../lib/api/trpc';
import type { BusinessContext, BusinessContextFields } from '../../../lib/api/router';
import { errorText } from '../../../lib/errors';

export type BrandFields = Required<Omit<BusinessContextFields, 'website'>>;

export function useSaveBrand(projectId: string) {
  const qc = useQueryClient();
  const key = trpc.businessContext.get.queryKey({ projectId });
  const cache = optimisticCache<BusinessContext | null>(qc, key);
  return useMutation({
    mutationFn: ({ fields, exists }: { fields: BrandFields; exists: boolean }) =>
      exists ? rpc().businessContext.update.mutate({ projectId, updates: fields }) : rpc().businessContext.create.mutate({ projectId, ...fields }),
    onMutate: ({ fields }) => ({ before: cache.apply((old) => ({ ...(old ?? { projectId }), ...fields })) }),
    onError: (e, _v, context) => {
      cache.restore(context?.before);
      showError('Error', `The brand and voice were not saved: ${errorText(e)}`);
    },
    onSuccess: (saved) => {
      qc.setQueryData(key, saved);
      showSuccess('Brand and voice saved');
    },
  });
}
