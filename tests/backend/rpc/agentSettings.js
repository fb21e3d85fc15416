export default ({ t, signedIn, empty, store }) =>
  t.router({
    list: signedIn.input(empty).query(({ ctx }) =>
      [...store.agents.values()].filter((a) => a.userId === ctx.userId).sort((a, b) => a.order - b.order),
    ),
  });
