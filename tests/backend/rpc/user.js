import { profileOf, projectsOf } from '../model/store.js';

export default ({ t, z, signedIn, empty, store, id, projectFor }) =>
  t.router({
    profile: signedIn.input(empty).query(({ ctx }) => {
      const p = profileOf(store, ctx.userId);
      return {
        user: { ...ctx.auth.user, lastProjectId: p.lastProjectId, projectIdToAgentId: p.projectIdToAgentId },
        settings: store.settings.get(ctx.userId) ?? {},
      };
    }),
    updateProjectAgentMapping: signedIn
      .input(z.object({ projectId: id, agentSettingsId: id }))
      .mutation(({ ctx, input }) => {
        projectFor(ctx.userId, input.projectId);
        profileOf(store, ctx.userId).projectIdToAgentId[input.projectId] = input.agentSettingsId;
        return { ok: true };
      }),
    setDefaultProject: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      profileOf(store, ctx.userId).defaultProjectId = input.projectId;
      return { ok: true, projects: projectsOf(store, ctx.userId).length };
    }),
  });
