import { newId } from '../model/store.js';
import { workspacePathList } from './_paths.js';

export default (p) => {
  const { t, signedIn, empty, store } = p;
  return t.router({
    list: signedIn.input(empty).query(({ ctx }) =>
      [...store.agents.values()].filter((a) => a.userId === ctx.userId).sort((a, b) => a.order - b.order),
    ),
    ...machineAgentProcedures(p),
  });
};

// Creating an agent and giving it a machine's folders (the desktop application's -w folders).
function machineAgentProcedures({ z, TRPCError, signedIn, store, id }) {
  const agentFor = (userId, agentSettingsId) => {
    const agent = store.agents.get(agentSettingsId);
    if (!agent || agent.userId !== userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Agent not found' });
    return agent;
  };
  return {
    create: signedIn
      .input(z.object({ name: z.string().trim().min(1).max(100).optional() }).strict().optional())
      .mutation(({ ctx, input }) => {
        const mine = [...store.agents.values()].filter((a) => a.userId === ctx.userId);
        const agent = {
          id: newId(),
          userId: ctx.userId,
          name: input?.name ?? 'New Agent',
          model: '',
          isDefault: false,
          isSetupAgent: false,
          order: mine.reduce((m, a) => Math.max(m, a.order + 1), 0),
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
