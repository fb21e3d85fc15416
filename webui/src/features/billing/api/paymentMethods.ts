// Saved cards.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const paymentMethodsQuery = () => trpc.billing.getPaymentMethods.queryOptions({});

export function usePaymentMethods() {
  return useQuery(paymentMethodsQuery());
}
