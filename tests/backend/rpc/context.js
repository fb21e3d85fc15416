// A todo's context window: no summaries, nothing used.
export default ({ t, z, signedIn, id, todoFor }) =>
  t.router({
    getSummaries: signedIn.input(z.object({ todoId: id })).query(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      return [];
    }),
    getContextInfo: signedIn.input(z.object({ todoId: id, model: z.string().optional() })).query(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      return { usedTokens: 0, contextWindow: 200_000, model: input.model ?? 'default' };
    }),
  });
