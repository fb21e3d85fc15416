// Comments are not modelled yet: every todo has none.
export default ({ t, z, signedIn, id, todoFor }) =>
  t.router({
    list: signedIn.input(z.object({ todoId: id })).query(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      return [];
    }),
  });
