export default ({ t, signedIn, empty, store }) => {
  const mine = (userId, pick) => [...store.devices.values()].filter((d) => d.userId === userId && pick(d));
  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId, (d) => d.kind !== 'cloud')),
    cloud: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId, (d) => d.kind === 'cloud')),
  });
};
