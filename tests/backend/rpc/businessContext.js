import { newId, publish } from '../model/store.js';

// A project's business context: who the business is (name, what it does) and how it speaks (the
// brand voice). Every member of the project reads and changes it; the project's watchers hear
// of each change.
export default ({ t, z, TRPCError, signedIn, id, projectFor, store }) => {
  const name = z.string().trim().min(1).max(200);
  const text = z.string().trim().max(4000);
  const changed = (context) => publish(store, { type: 'business_context:updated', payload: { context } }, { projectId: context.projectId });
  return t.router({
    get: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      return store.businessContexts.get(input.projectId) ?? null;
    }),
    create: signedIn
      .input(z.object({ projectId: id, name, description: text.optional(), brandVoice: text.optional() }).strict())
      .mutation(({ ctx, input }) => {
        const project = projectFor(ctx.userId, input.projectId);
        if (store.businessContexts.has(input.projectId)) throw new TRPCError({ code: 'CONFLICT', message: 'The project has a business context already' });
        const { projectId, ...fields } = input;
        const context = { id: newId(), projectId, description: '', brandVoice: '', ...fields, updatedAt: Date.now() };
        store.businessContexts.set(projectId, context);
        project.businessContextId = context.id;
        changed(context);
        return context;
      }),
    update: signedIn
      .input(
        z
          .object({ projectId: id, updates: z.object({ name: name.optional(), description: text.optional(), brandVoice: text.optional() }).strict() })
          .strict()
          .refine((v) => Object.keys(v.updates).length > 0, { message: 'Nothing to update' }),
      )
      .mutation(({ ctx, input }) => {
        projectFor(ctx.userId, input.projectId);
        const old = store.businessContexts.get(input.projectId);
        if (!old) throw new TRPCError({ code: 'NOT_FOUND', message: 'Business context not found' });
        const context = { ...old, ...input.updates, updatedAt: Date.now() };
        store.businessContexts.set(input.projectId, context);
        changed(context);
        return context;
      }),
    // Removes the project's business context and brand voice; the onboarding starts fresh.
    restartSetup: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      const project = projectFor(ctx.userId, input.projectId);
      store.businessContexts.delete(input.projectId);
      project.businessContextId = null;
      return { ok: true };
    }),
  });
};
