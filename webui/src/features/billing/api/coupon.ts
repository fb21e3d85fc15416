// A coupon and where this user stands with it. A wrong code stays wrong: never retried.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const couponInfoQuery = (code: string) => trpc.coupon.info.queryOptions({ code }, { retry: false });
export const couponStatusQuery = (code: string) => trpc.coupon.status.queryOptions({ code }, { retry: false });

export function useCoupon(code: string) {
  const info = useQuery({ ...couponInfoQuery(code), enabled: !!code });
  const status = useQuery({ ...couponStatusQuery(code), enabled: !!code && info.isSuccess });
  return { info, status };
}
