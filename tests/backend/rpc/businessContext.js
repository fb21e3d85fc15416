export default ({ t, z, signedIn, id, projectFor, store }) => {
  return t.router({
    get: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      return store.businessContexts.get(input.projectId) ?? null;
    }),
    // Removes the project's business context and brand voice; the onboarding starts fresh.
    restartSetup: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      store.businessContexts.delete(input.projectId);
      return { ok: true };
    }),
  });
};
