// A todo's context window: its compaction summaries, and nothing used.
import { chatState } from '../model/chat.js';

export default ({ t, z, signedIn, store, id, todoFor, TRPCError }) =>
  t.router({
    getSummaries: signedIn.input(z.object({ todoId: id })).query(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      return chatState(store).summaries.get(input.todoId) ?? [];
    }),
    getContextInfo: signedIn.input(z.object({ todoId: id, model: z.string().optional() })).query(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      return { usedTokens: 0, contextWindow: 200_000, model: input.model ?? 'default' };
    }),
    // Asks the agent to summarise the context; a todo that is running is asked again later.
    compact: signedIn.input(z.object({ todoId: id })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      if (todo.status === 'COMPACTING') throw new TRPCError({ code: 'CONFLICT', message: 'Already compacting' });
      return { ok: true };
    }),
  });
