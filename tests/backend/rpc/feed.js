// The notification feed: empty; marking entries read is accepted.
export default ({ t, z, signedIn, empty }) =>
  t.router({
    list: signedIn.input(empty).query(() => []),
    markRead: signedIn.input(z.object({ scope: z.string(), seqs: z.array(z.number().int()) })).mutation(() => ({ ok: true })),
  });
