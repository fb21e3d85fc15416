// The notification bell's offers: listed while neither redeemed nor snoozed.
export default ({ t, z, TRPCError, signedIn, empty, id, store }) => {
  const offersOf = (userId) => store.offers.get(userId) ?? [];
  const offerFor = (ctx, offerId) => offersOf(ctx.userId).find((o) => o.id === offerId) ?? fail();
  const fail = () => {
    throw new TRPCError({ code: 'NOT_FOUND', message: 'Offer not found' });
  };
  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => offersOf(ctx.userId).filter((o) => !o.redeemedAt && !(o.snoozedUntil > Date.now())).map((o) => ({ ...o }))),
    redeem: signedIn.input(z.object({ offerId: id })).mutation(({ ctx, input }) => {
      const offer = offerFor(ctx, input.offerId);
      if (offer.redeemedAt) throw new TRPCError({ code: 'CONFLICT', message: 'Offer already redeemed' });
      offer.redeemedAt = Date.now();
      return { ...offer };
    }),
    // Hidden from the bell until the given time (a day by default).
    snooze: signedIn.input(z.object({ offerId: id, until: z.number().int().positive().optional() })).mutation(({ ctx, input }) => {
      const offer = offerFor(ctx, input.offerId);
      offer.snoozedUntil = input.until ?? Date.now() + 86_400_000;
      return { ...offer };
    }),
  });
};
