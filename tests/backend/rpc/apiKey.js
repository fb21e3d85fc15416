// The user's API keys for creating todos from outside; names are unique per user.
import crypto from 'node:crypto';

export default ({ t, z, TRPCError, signedIn, empty, store }) => {
  const keysOf = (userId) => {
    if (!store.apiKeys.has(userId)) store.apiKeys.set(userId, []);
    return store.apiKeys.get(userId);
  };
  const named = (userId, name) => {
    const key = keysOf(userId).find((k) => k.name === name);
    if (!key) throw new TRPCError({ code: 'NOT_FOUND', message: 'API key not found' });
    return key;
  };
  const name = z.string().trim().min(1).max(32);
  return t.router({
    getDefault: signedIn.input(empty).query(({ ctx }) => {
      const key = keysOf(ctx.userId).find((k) => k.isDefault);
      return key ? { name: key.name, apiKey: key.key } : null;
    }),
    list: signedIn.input(empty).query(({ ctx }) =>
      keysOf(ctx.userId).map((k) => ({ name: k.name, apiKey: k.key, isDefault: k.isDefault, createdAt: k.createdAt })),
    ),
    create: signedIn.input(z.object({ name })).mutation(({ ctx, input }) => {
      const keys = keysOf(ctx.userId);
      if (keys.some((k) => k.name === input.name)) throw new TRPCError({ code: 'CONFLICT', message: 'An API key with that name exists' });
      const key = { name: input.name, key: `qm_${crypto.randomBytes(16).toString('hex')}`, isDefault: keys.length === 0, createdAt: Date.now() };
      keys.push(key);
      return { name: key.name, apiKey: key.key, isDefault: key.isDefault, createdAt: key.createdAt };
    }),
    setDefault: signedIn.input(z.object({ name })).mutation(({ ctx, input }) => {
      const chosen = named(ctx.userId, input.name);
      for (const k of keysOf(ctx.userId)) k.isDefault = k === chosen;
      return { ok: true };
    }),
    delete: signedIn.input(z.object({ name })).mutation(({ ctx, input }) => {
      const keys = keysOf(ctx.userId);
      keys.splice(keys.indexOf(named(ctx.userId, input.name)), 1);
      return { ok: true };
    }),
  });
};
