export default ({ t, signedIn, empty, store }) =>
  t.router({
    list: signedIn.input(empty).query(({ ctx }) => [...store.edges.values()].filter((e) => e.userId === ctx.userId)),
  });
