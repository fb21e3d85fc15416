// The prepaid credit balance, in dollars.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const balanceQuery = () => trpc.billing.getBalance.queryOptions({});

export function useBalance() {
  return useQuery(balanceQuery());
}
