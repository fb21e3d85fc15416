// Shared prompts, readable by anyone signed in who has the id.
export default ({ t, z, signedIn, TRPCError, store }) =>
  t.router({
    get: signedIn.input(z.object({ id: z.string().min(1) })).query(({ input }) => {
      const share = store.shares.get(input.id);
      if (!share) throw new TRPCError({ code: 'NOT_FOUND', message: 'Share not found' });
      return { id: share.id, text: share.text };
    }),
  });
