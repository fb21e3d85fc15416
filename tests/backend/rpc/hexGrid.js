export default ({ t, z, signedIn, id, projectFor }) =>
  t.router({
    listGrids: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      return [];
    }),
  });
