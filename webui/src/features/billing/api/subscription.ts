// The user's own subscription, or null on the free plan.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { planByTier } from '../utils/plans';

export const subscriptionQuery = () => trpc.billing.getSubscription.queryOptions({});

export function useSubscription() {
  return useQuery(subscriptionQuery());
}

// The plan name the account controls show under the user: the subscription's plan, "Free"
// without one; nothing while it is unknown, rather than a plan the user may not have.
export function usePlanName(enabled = true): string | null {
  const subscription = useQuery({ ...subscriptionQuery(), enabled });
  if (!subscription.isSuccess) return null;
  const sub = subscription.data;
  if (!sub || sub.status === 'canceled') return 'Free';
  return planByTier(sub.tier)?.name ?? 'Free';
}
