// One page of invoices: the first, or the one after an invoice id.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const INVOICE_PAGE = 10;

export const invoicesQuery = (startingAfter?: string) =>
  trpc.billing.getInvoices.queryOptions(startingAfter ? { limit: INVOICE_PAGE, startingAfter } : { limit: INVOICE_PAGE });

export function useInvoices(startingAfter?: string) {
  return useQuery(invoicesQuery(startingAfter));
}
