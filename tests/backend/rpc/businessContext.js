import { newId } from '../model/store.js';

export default ({ t, z, TRPCError, signedIn, id, projectFor, store }) => {
  const webUrl = z.string().url().max(2048).refine((u) => /^https?:\/\//i.test(u), 'An http(s) address');
  const fields = { name: z.string().trim().min(1).max(200).optional(), website: webUrl.optional(), description: z.string().max(20_000).optional(), brandVoice: z.string().max(20_000).optional() };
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
    // Removes the project's business context and brand voice; the onboarding starts fresh.
    restartSetup: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      store.businessContexts.delete(input.projectId);
      return { ok: true };
    }),
    create: signedIn.input(z.object({ projectId: id, ...fields })).mutation(({ ctx, input }) => {
      if (contextFor(ctx, input.projectId)) fail('CONFLICT', 'The project has a business context');
      const { projectId, ...rest } = input;
      const record = { id: newId(), projectId, ...rest, updatedAt: Date.now() };
      store.businessContexts.set(projectId, record);
      return { ...record };
    }),
    update: signedIn.input(z.object({ projectId: id, ...fields })).mutation(({ ctx, input }) => {
      const record = existing(ctx, input.projectId);
      const { projectId, ...rest } = input;
      Object.assign(record, rest, { updatedAt: Date.now() });
      return { ...record };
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
