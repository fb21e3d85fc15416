// Coupons: a code grants a plan tier for some days, once per user, inside its validity window;
// some ask for a linked Facebook account first.
import { accountOf, billingState } from '../model/billing.js';

const DAY = 86_400_000;

export default ({ t, z, signedIn, registered, state, TRPCError }) => {
  const b = billingState(state);
  const code = z.object({ code: z.string().min(1).max(64).transform((c) => c.toUpperCase()) });
  const couponOf = (c) => b.coupons.get(c) ?? (() => { throw new TRPCError({ code: 'NOT_FOUND', message: 'Coupon not found' }); })();
  const statusOf = (userId, coupon, now = Date.now()) => {
    const a = accountOf(b, userId);
    const until = a.redeemed.get(coupon.code) ?? null;
    const live = coupon.validFrom <= now && now <= coupon.validTo;
    return { eligible: live && !until && (!coupon.requireFacebook || a.linkedFacebook), redeemedUntil: until, expired: !live, needsFacebook: coupon.requireFacebook && !a.linkedFacebook };
  };
  return t.router({
    info: signedIn.input(code).query(({ input }) => {
      const c = couponOf(input.code);
      return { code: c.code, days: c.days, tier: c.tier, validFrom: new Date(c.validFrom).toISOString(), validTo: new Date(c.validTo).toISOString(), requireFacebook: c.requireFacebook };
    }),
    // The answer is {eligible, redeemedUntil}: why a coupon is not eligible is for the page to
    // read from the coupon's own fields.
    status: signedIn.input(code).query(({ ctx, input }) => {
      const { eligible, redeemedUntil } = statusOf(ctx.userId, couponOf(input.code));
      return { eligible, redeemedUntil };
    }),
    redeem: registered.input(code).mutation(({ ctx, input }) => {
      const c = couponOf(input.code);
      const s = statusOf(ctx.userId, c);
      if (s.redeemedUntil) throw new TRPCError({ code: 'CONFLICT', message: 'You have already redeemed this coupon' });
      if (s.expired) throw new TRPCError({ code: 'BAD_REQUEST', message: 'This coupon is not valid now' });
      if (s.needsFacebook) throw new TRPCError({ code: 'FORBIDDEN', message: 'Link your Facebook account to redeem this coupon' });
      const until = new Date(Date.now() + c.days * DAY).toISOString();
      const a = accountOf(b, ctx.userId);
      a.redeemed.set(c.code, until);
      a.subscription = { tier: c.tier, status: 'active', interval: 'month', currentPeriodEnd: Date.parse(until), cancelAtPeriodEnd: true, coupon: c.code };
      return { success: true, redeemedUntil: until };
    }),
  });
};
