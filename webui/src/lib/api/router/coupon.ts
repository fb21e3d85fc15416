import { input, t } from './procedure';

export interface CouponInfo {
  code: string;
  days: number;
  tier: string;
  validFrom: string;
  validTo: string;
  requireFacebook: boolean;
}
export interface CouponStatus {
  eligible: boolean;
  redeemedUntil: string | null;
}

export const couponRouter = t.router({
  info: t.procedure.input(input<{ code: string }>()).query(() => ({}) as CouponInfo),
  status: t.procedure.input(input<{ code: string }>()).query(() => ({}) as CouponStatus),
  redeem: t.procedure.input(input<{ code: string }>()).mutation(() => ({}) as { success: boolean; redeemedUntil: string }),
});
