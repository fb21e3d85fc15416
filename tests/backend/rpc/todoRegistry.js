// The registry's templates (by category, "all" for every one), packs, likes and statistics.
import { registryStats, toggleLike } from '../model/registry.js';

export default ({ t, z, TRPCError, signedIn, empty, store }) =>
  t.router({
    listTemplates: signedIn.input(z.object({ category: z.string().min(1) })).query(({ input }) =>
      [...store.templates.values()]
        .filter((x) => input.category === 'all' || x.category === input.category || (x.categories ?? []).includes(input.category))
        .map((x) => ({ categories: [], requirements: [], ...x })),
    ),
    listPacks: signedIn.input(empty).query(() => store.registry.packs.map((p) => ({ ...p, todoIds: [...p.todoIds] }))),
    getAllStats: signedIn.input(empty).query(({ ctx }) => registryStats(store, ctx.userId)),
    // What the service knows of each template beyond its text: whether it suggests it for the
    // caller's business.
    getAllTemplateMeta: signedIn.input(empty).query(() =>
      Object.fromEntries([...store.templates.keys()].map((id) => [id, { suggested: store.registry.suggested.includes(id) }])),
    ),
    toggleLike: signedIn.input(z.object({ templateId: z.string().min(1) })).mutation(({ ctx, input }) => {
      if (!store.templates.has(input.templateId)) throw new TRPCError({ code: 'NOT_FOUND', message: 'Template not found' });
      return toggleLike(store, ctx.userId, input.templateId);
    }),
  });
