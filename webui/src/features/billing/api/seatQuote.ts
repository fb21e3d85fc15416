// What a seat change would cost, previewed before it is confirmed.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const seatQuoteQuery = (teamId: string, standard: number, premium: number) =>
  trpc.billing.getTeamSeatQuote.queryOptions({ teamId, standard, premium }, { retry: false, staleTime: 0 });

export function useSeatQuote(teamId: string, standard: number, premium: number, enabled: boolean) {
  return useQuery({ ...seatQuoteQuery(teamId, standard, premium), enabled });
}
