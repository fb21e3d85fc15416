// Connecting the user's Meta (Facebook) pages: a sign-in started here is approved by the test
// control "metaOauth.approve" (standing in for the provider's consent page), then the pages are listed.
import { randomBytes } from 'node:crypto';

export default ({ t, z, TRPCError, registered, empty, store }) => {
  const of = (userId) => {
    if (!store.metaOauth.has(userId)) store.metaOauth.set(userId, { state: null, connected: false, pages: [] });
    return store.metaOauth.get(userId);
  };
  return t.router({
    start: registered.input(z.object({ returnUrl: z.string().url().max(2048).optional() })).mutation(({ ctx }) => {
      const m = of(ctx.userId);
      m.state = randomBytes(16).toString('hex');
      return { url: `https://www.facebook.com/dialog/oauth?state=${m.state}`, state: m.state };
    }),
    status: registered.input(z.object({ state: z.string().min(1).max(64).optional() })).query(({ ctx, input }) => {
      const m = of(ctx.userId);
      if (input.state && input.state !== m.state && !m.connected) throw new TRPCError({ code: 'NOT_FOUND', message: 'Unknown sign-in attempt' });
      return { connected: m.connected, pending: Boolean(m.state) && !m.connected };
    }),
    pages: registered.input(empty).query(({ ctx }) => {
      const m = of(ctx.userId);
      if (!m.connected) throw new TRPCError({ code: 'PRECONDITION_FAILED', message: 'Meta is not connected' });
      return m.pages.map((p) => ({ ...p }));
    }),
    disconnect: registered.input(empty).mutation(({ ctx }) => {
      store.metaOauth.delete(ctx.userId);
      return { ok: true };
    }),
  });
};
