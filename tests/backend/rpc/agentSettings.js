// An agent's settings and the user's global defaults. The records keep what the web UI sends;
// inputs are checked as the service checks them.
import { globalAgentSettingsOf, newAgent } from '../model/store.js';

export default ({ t, z, TRPCError, signedIn, empty, store, id }) => {
  const mine = (userId) => [...store.agents.values()].filter((a) => a.userId === userId).sort((a, b) => a.order - b.order);
  const agentFor = (userId, agentSettingsId) => {
    const agent = store.agents.get(agentSettingsId);
    if (!agent || agent.userId !== userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Agent settings not found' });
    return agent;
  };
  const paths = z.array(z.string().min(1).max(4096)).max(64);
  const rules = z.object({ allow: z.array(z.string()), ask: z.array(z.string()), deny: z.array(z.string()) });
  const devicesConfig = z.record(
    z.string(),
    z.object({ workspacePaths: paths.optional(), enabled: z.union([z.boolean(), z.enum(['on', 'auto'])]).optional() }),
  );
  const edgeFolders = z.object({ workspacePaths: paths });
  const edgesMcpConfigs = z.record(
    z.string(),
    z.looseObject({ enabled: z.boolean().optional(), deviceType: z.string().optional(), quelmo_edge: edgeFolders.optional(), quelmo: edgeFolders.optional() }),
  );
  const shared = {
    systemMessage: z.string().max(100_000).optional(),
    model: z.string().nullable().optional(),
    thinkingLevel: z.string().nullable().optional(),
    permissions: rules.optional(),
    devicesConfig: devicesConfig.optional(),
    edgesMcpConfigs: edgesMcpConfigs.optional(),
  };
  const agentUpdates = z
    .object({
      ...shared,
      name: z.string().max(100).optional(),
      color: z.string().max(32).nullable().optional(),
      contextDocuments: z.array(z.looseObject({ id: z.string() })).optional(),
    })
    .strict();

  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId)),

    // --- create and the folders of an agent's edges.
    create: signedIn.input(z.object({ name: z.string().max(100).optional() }).optional()).mutation(({ ctx, input }) => {
      const order = Math.max(-1, ...mine(ctx.userId).map((a) => a.order)) + 1;
      return newAgent(store, { userId: ctx.userId, name: input?.name ?? 'New agent', order });
    }),
    updateEdgeMCPConfig: signedIn
      .input(z.object({ agentSettingsId: id, edgeId: id, mcpName: z.literal('quelmo_edge'), config: edgeFolders }))
      .mutation(({ ctx, input }) => {
        const agent = agentFor(ctx.userId, input.agentSettingsId);
        const edge = store.edges.get(input.edgeId);
        if (!edge || edge.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Edge not found' });
        const configs = { ...(agent.edgesMcpConfigs ?? {}) };
        configs[input.edgeId] = { ...(configs[input.edgeId] ?? { enabled: true }), [input.mcpName]: input.config };
        agent.edgesMcpConfigs = configs;
        return { ...agent };
      }),
    // --- end of create and the edges' folders.

    get: signedIn.input(z.object({ agentSettingsId: id })).query(({ ctx, input }) => agentFor(ctx.userId, input.agentSettingsId)),
    getGlobal: signedIn.input(empty).query(({ ctx }) => globalAgentSettingsOf(store, ctx.userId)),
    update: signedIn.input(z.object({ agentSettingsId: id, updates: agentUpdates })).mutation(({ ctx, input }) => {
      const agent = agentFor(ctx.userId, input.agentSettingsId);
      Object.assign(agent, input.updates, { updatedAt: Date.now() });
      return { ...agent };
    }),
    updateGlobal: signedIn.input(z.object(shared).strict()).mutation(({ ctx, input }) => {
      const global = globalAgentSettingsOf(store, ctx.userId);
      Object.assign(global, input);
      return { ...global };
    }),
    delete: signedIn.input(z.object({ agentSettingsId: id })).mutation(({ ctx, input }) => {
      agentFor(ctx.userId, input.agentSettingsId);
      if (mine(ctx.userId).length <= 1) throw new TRPCError({ code: 'BAD_REQUEST', message: 'Cannot delete the last agent.' });
      store.agents.delete(input.agentSettingsId);
      return { ok: true };
    }),
    // The complete order: every agent of the user once.
    reorder: signedIn.input(z.object({ agentSettingsIds: z.array(id) })).mutation(({ ctx, input }) => {
      const ids = input.agentSettingsIds;
      const own = mine(ctx.userId);
      if (new Set(ids).size !== ids.length || ids.length !== own.length || !own.every((a) => ids.includes(a.id))) {
        throw new TRPCError({ code: 'BAD_REQUEST', message: 'The order must name every agent once' });
      }
      ids.forEach((agentId, order) => (store.agents.get(agentId).order = order));
      return mine(ctx.userId);
    }),
    // The agent a template brings: made once per user and template.
    ensureForSpec: signedIn.input(z.object({ specId: id })).mutation(({ ctx, input }) => {
      const spec = store.templates.get(input.specId);
      if (!spec) throw new TRPCError({ code: 'NOT_FOUND', message: 'Template not found' });
      const found = mine(ctx.userId).find((a) => a.specId === spec.id);
      if (found) return found;
      const order = Math.max(-1, ...mine(ctx.userId).map((a) => a.order)) + 1;
      return newAgent(store, { userId: ctx.userId, name: spec.name, systemMessage: spec.body ?? '', specId: spec.id, order });
    }),
  });
};
