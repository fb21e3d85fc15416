// The team owner's seats as billed. Asked once, fresh for 30 s, never retried: a failure means
// the seat editor is not offered.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const subscriptionBillingQuery = () => trpc.billing.getSubscriptionBilling.queryOptions({}, { retry: false, staleTime: 30_000 });

export function useSubscriptionBilling(enabled: boolean) {
  return useQuery({ ...subscriptionBillingQuery(), enabled });
}
