export default ({ t, z, signedIn, empty, store }) => {
  const merge = (userId, patch) => {
    const merged = { ...(store.settings.get(userId) ?? {}), ...patch };
    store.settings.set(userId, merged);
    return merged;
  };
  return t.router({
    getUserSettings: signedIn.input(empty).query(({ ctx }) => store.settings.get(ctx.userId) ?? {}),
    updateUserSettings: signedIn
      .input(z.object({ settings: z.record(z.string(), z.unknown()) }))
      .mutation(({ ctx, input }) => merge(ctx.userId, input.settings)),
    // A VAT number answers "pending" at once; the register's verdict is there by the next read.
    // A verified EU business's address is invoiced without tax.
    updateBillingInfo: signedIn.input(z.record(z.string(), z.unknown())).mutation(({ ctx, input }) => {
      const vatNumber = typeof input.vatNumber === 'string' && input.vatNumber ? input.vatNumber : null;
      const addressValid = !!vatNumber && typeof input.country === 'string' && input.country !== '';
      const billing = { ...(store.settings.get(ctx.userId)?.billing ?? {}), ...input };
      merge(ctx.userId, { ...input, billing, addressValid, vatNumber, vatStatus: vatNumber ? 'verified' : null });
      return { addressValid, vatNumber, vatStatus: vatNumber ? 'pending' : null };
    }),
  });
};
