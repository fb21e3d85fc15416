export default ({ t, z, signedIn, id, projectFor }) =>
  t.router({
    getContent: signedIn.input(z.object({ uri: z.string().min(1), projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      return null;
    }),
  });
