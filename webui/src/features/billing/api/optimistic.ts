// Changes the page shows at once: the cache entries under a procedure are patched before the
// call, put back if it fails, and fetched again either way.
import { useMutation, useQueryClient, type QueryKey } from '@tanstack/react-query';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { optimisticCache } from '../../../lib/api/optimistic';
import { rpc, trpc } from '../../../lib/api/trpc';
import type { PaymentMethod, UsageStatus } from '../../../lib/api/router';

function useOptimistic<TInput, TData>(
  key: QueryKey,
  call: (input: TInput) => Promise<unknown>,
  patch: (old: TData, input: TInput) => TData,
  failure?: string,
) {
  const cache = optimisticCache<TData>(useQueryClient(), key);
  return useMutation({
    mutationFn: call,
    onMutate: (input: TInput) => ({ before: cache.apply((old) => (old === undefined ? old : patch(old, input))) }),
    onError: (e, _input, context) => {
      cache.restore(context?.before);
      showError('Error', failure ?? errorText(e));
    },
    onSettled: () => cache.refetch(),
  });
}

export function useSetDefaultPaymentMethod() {
  return useOptimistic<{ paymentMethodId: string }, PaymentMethod[]>(
    trpc.billing.getPaymentMethods.pathKey(),
    (input) => rpc().billing.setDefaultPaymentMethod.mutate(input),
    (old, { paymentMethodId }) => old.map((m) => ({ ...m, isDefault: m.id === paymentMethodId })),
  );
}

export function useDeletePaymentMethod() {
  return useOptimistic<{ paymentMethodId: string }, PaymentMethod[]>(
    trpc.billing.getPaymentMethods.pathKey(),
    (input) => rpc().billing.deletePaymentMethod.mutate(input),
    (old, { paymentMethodId }) => old.filter((m) => m.id !== paymentMethodId),
  );
}

export function useSetAllowExtraSpend() {
  return useOptimistic<{ allow: boolean }, UsageStatus>(
    trpc.billing.getUsageStatus.pathKey(),
    (input) => rpc().billing.setAllowExtraSpend.mutate(input),
    (old, { allow }) => ({ ...old, allowExtraSpend: allow }),
    'Failed to update extra usage setting',
  );
}
