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
    updateBillingInfo: signedIn.input(z.record(z.string(), z.unknown())).mutation(({ ctx, input }) => {
      const vatNumber = typeof input.vatNumber === 'string' && input.vatNumber ? input.vatNumber : null;
      merge(ctx.userId, { billing: { ...(store.settings.get(ctx.userId)?.billing ?? {}), ...input } });
      return { addressValid: true, vatNumber, vatStatus: vatNumber ? 'pending' : null };
    }),
  });
};
