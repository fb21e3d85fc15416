// The registry's templates, by category ("all" for every one).
export default ({ t, z, signedIn, store }) =>
  t.router({
    listTemplates: signedIn.input(z.object({ category: z.string().min(1) })).query(({ input }) =>
      [...store.templates.values()].filter((x) => input.category === 'all' || x.category === input.category).map((x) => ({ ...x })),
    ),
  });
