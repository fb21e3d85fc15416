import { globalAgentSettingsOf, newAgent, newId } from '../model/store.js';
import { workspacePathList } from './_paths.js';

export default (p) => {
  const { t, signedIn, empty } = p;
  const { mine } = agentLookups(p);
  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId)),
    ...machineAgentProcedures(p),
    ...settingsProcedures(p),
  });
};

// The caller's agents in their order, the place after the last of them, and one of them by id.
function agentLookups({ store, TRPCError }) {
  const mine = (userId) => [...store.agents.values()].filter((a) => a.userId === userId).sort((a, b) => a.order - b.order);
  const agentFor = (userId, agentSettingsId) => {
    const agent = store.agents.get(agentSettingsId);
    if (!agent || agent.userId !== userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Agent not found' });
    return agent;
  };
  const nextOrder = (userId) => mine(userId).reduce((m, a) => Math.max(m, a.order + 1), 0);
  return { mine, nextOrder, agentFor };
}

// Creating an agent and giving it a machine's folders (the desktop application's -w folders).
function machineAgentProcedures({ z, TRPCError, signedIn, store, id }) {
  const { nextOrder, agentFor } = agentLookups({ store, TRPCError });
  return {
    create: signedIn
      .input(z.object({ name: z.string().trim().min(1).max(100).optional() }).strict().optional())
      .mutation(({ ctx, input }) => {
        const agent = {
          id: newId(),
          userId: ctx.userId,
          name: input?.name ?? 'New Agent',
          model: '',
          isDefault: false,
          isSetupAgent: false,
          order: nextOrder(ctx.userId),
          devicesConfig: {},
          edgesMcpConfigs: {},
        };
        store.agents.set(agent.id, agent);
        return agent;
      }),
    updateEdgeMCPConfig: signedIn
      .input(
        z.object({
          agentSettingsId: id,
          edgeId: id,
          mcpName: z.literal('quelmo_edge'),
          config: z.object({ workspacePaths: workspacePathList }).strict(),
        }),
      )
      .mutation(({ ctx, input }) => {
        const agent = agentFor(ctx.userId, input.agentSettingsId);
        const edge = store.edges.get(input.edgeId);
        if (!edge || edge.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Edge not found' });
        agent.edgesMcpConfigs ??= {};
        const previous = agent.edgesMcpConfigs[input.edgeId] ?? { enabled: true, deviceType: 'bridge' };
        agent.edgesMcpConfigs[input.edgeId] = { ...previous, [input.mcpName]: { workspacePaths: [...input.config.workspacePaths] } };
        return agent;
      }),
  };
}

// An agent's own settings, the user's global defaults, the order of the agents, deleting (never
// the last one) and the agent a template brings.
function settingsProcedures({ z, TRPCError, signedIn, empty, store, id }) {
  const { mine, nextOrder, agentFor } = agentLookups({ store, TRPCError });
  const rules = z.object({ allow: z.array(z.string()), ask: z.array(z.string()), deny: z.array(z.string()) });
  const devicesConfig = z.record(
    z.string(),
    z.object({ workspacePaths: workspacePathList.optional(), enabled: z.union([z.boolean(), z.enum(['on', 'auto'])]).optional() }),
  );
  const edgeFolders = z.object({ workspacePaths: workspacePathList });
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

  return {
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
      return newAgent(store, { userId: ctx.userId, name: spec.name, systemMessage: spec.body ?? '', specId: spec.id, order: nextOrder(ctx.userId) });
    }),
  };
}
