import { newId, publish } from '../model/store.js';

// A project's business context: who the business is (name, what it does) and how it speaks (the
// brand voice). Every member of the project reads and changes it; the project's watchers hear
// of each change.
export default ({ t, z, TRPCError, signedIn, id, projectFor, store }) => {
  const name = z.string().trim().min(1).max(200);
  const text = z.string().trim().max(4000);
  const webUrl = z.string().url().max(2048).refine((u) => /^https?:\/\//i.test(u), 'An http(s) address');
  const changed = (context) => publish(store, { type: 'business_context:updated', payload: { context } }, { projectId: context.projectId });
  const contextFor = (ctx, projectId) => {
    projectFor(ctx.userId, projectId);
    return store.businessContexts.get(projectId) ?? null;
  };
  const existing = (ctx, projectId) => contextFor(ctx, projectId) ?? fail('NOT_FOUND', 'Business context not found');
  const fail = (code, message) => {
    throw new TRPCError({ code, message });
  };
  const sourcesOf = (projectId) => {
    if (!store.voiceSources.has(projectId)) store.voiceSources.set(projectId, []);
    return store.voiceSources.get(projectId);
  };
  return t.router({
    get: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      return store.businessContexts.get(input.projectId) ?? null;
    }),
    create: signedIn
      .input(z.object({ projectId: id, name, website: webUrl.optional(), description: text.optional(), brandVoice: text.optional() }).strict())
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
          .object({ projectId: id, updates: z.object({ name: name.optional(), website: webUrl.optional(), description: text.optional(), brandVoice: text.optional() }).strict() })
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
    delete: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      existing(ctx, input.projectId);
      store.businessContexts.delete(input.projectId);
      store.voiceSources.delete(input.projectId);
      return { ok: true };
    }),
    // --- The brand voice's sources: pages whose writing the voice is learnt from.
    voiceSources: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      contextFor(ctx, input.projectId);
      return sourcesOf(input.projectId).map((v) => ({ ...v }));
    }),
    collectVoiceSource: signedIn.input(z.object({ projectId: id, url: webUrl })).mutation(({ ctx, input }) => {
      existing(ctx, input.projectId);
      const list = sourcesOf(input.projectId);
      if (list.length >= 50) fail('BAD_REQUEST', 'At most 50 voice sources');
      const source = { id: newId(), url: input.url, collectedAt: Date.now() };
      list.push(source);
      return { ...source };
    }),
    removeVoiceSource: signedIn.input(z.object({ projectId: id, sourceId: id })).mutation(({ ctx, input }) => {
      existing(ctx, input.projectId);
      const list = sourcesOf(input.projectId);
      const at = list.findIndex((v) => v.id === input.sourceId);
      if (at < 0) fail('NOT_FOUND', 'Voice source not found');
      list.splice(at, 1);
      return { ok: true };
    }),
    refineBrandVoice: signedIn.input(z.object({ projectId: id, instructions: z.string().trim().min(1).max(5_000) })).mutation(({ ctx, input }) => {
      const record = existing(ctx, input.projectId);
      record.brandVoice = [record.brandVoice, input.instructions].filter(Boolean).join('\n');
      record.updatedAt = Date.now();
      return { ...record };
    }),
    // --- end of the brand voice.
  });
};
