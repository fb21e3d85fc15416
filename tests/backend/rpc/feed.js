// The notification feed: entries pushed by the "feed.push" control are listed for their user,
// newest first, until marked read (the bell), and wait for the assistant's catch-up (drain, then
// marked seen and heard).
const feedOf = (store) => (store.feed ??= []);

export default ({ t, z, signedIn, empty, store, id }) =>
  t.router({
    list: signedIn.input(empty).query(({ ctx }) =>
      feedOf(store)
        .filter((e) => e.userId === ctx.userId)
        .reverse()
        .map(({ seen, heard, userId, read, ...e }) => ({ ...e, scope: 'proj', read: Boolean(read) })),
    ),
    markRead: signedIn.input(z.object({ scope: z.string().max(32), seqs: z.array(z.number().int()).max(1000) })).mutation(({ ctx, input }) => {
      for (const e of feedOf(store)) if (e.userId === ctx.userId && input.seqs.includes(e.seq)) e.read = true;
      return { ok: true };
    }),
    drain: signedIn
      .input(z.object({ projectId: id, limit: z.number().int().positive().max(1000).optional(), reader: z.string().optional() }))
      .query(({ ctx, input }) => ({
        items: feedOf(store)
          .filter((e) => e.userId === ctx.userId && e.projectId === input.projectId && !e.seen)
          .slice(0, input.limit ?? 200)
          .map(({ seen, heard, ...e }) => e),
      })),
    markSeen: signedIn.input(z.object({ seqs: z.array(z.number().int()) })).mutation(({ ctx, input }) => {
      for (const e of feedOf(store)) if (e.userId === ctx.userId && input.seqs.includes(e.seq)) e.seen = true;
      return { ok: true };
    }),
    markHeard: signedIn.input(z.object({ seqs: z.array(z.number().int()) })).mutation(({ ctx, input }) => {
      for (const e of feedOf(store)) if (e.userId === ctx.userId && input.seqs.includes(e.seq)) e.heard = true;
      return { ok: true };
    }),
  });
