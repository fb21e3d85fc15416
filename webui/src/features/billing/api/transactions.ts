// Credits and charges on the balance, newest first.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const transactionsQuery = () => trpc.billing.getTransactions.queryOptions({ limit: 20 });

export function useTransactions() {
  return useQuery(transactionsQuery());
}
