// Shared prompts, readable by anyone signed in who has the id.
import { addShare } from '../model/store.js';

export default ({ t, z, signedIn, TRPCError, store }) =>
  t.router({
    get: signedIn.input(z.object({ id: z.string().min(1) })).query(({ input }) => {
      const share = store.shares.get(input.id);
      if (!share) throw new TRPCError({ code: 'NOT_FOUND', message: 'Share not found' });
      return { id: share.id, text: share.text };
    }),
    create: signedIn.input(z.object({ text: z.string().trim().min(1).max(100_000) })).mutation(({ ctx, input }) => ({ id: addShare(store, { text: input.text, createdBy: ctx.userId }).id })),
  });
