export default ({ t, signedIn, empty, store }) =>
  t.router({
    getDefault: signedIn.input(empty).query(({ ctx }) => {
      const key = (store.apiKeys.get(ctx.userId) ?? []).find((k) => k.isDefault);
      return key ? { name: key.name, apiKey: key.key } : null;
    }),
  });
