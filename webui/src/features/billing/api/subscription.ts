// The user's own subscription, or null on the free plan.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const subscriptionQuery = () => trpc.billing.getSubscription.queryOptions({});

export function useSubscription() {
  return useQuery(subscriptionQuery());
}
