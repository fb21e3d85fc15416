import { profileOf, projectsOf, todosOf } from '../model/store.js';

export default ({ t, z, signedIn, empty, store, id, projectFor }) =>
  t.router({
    // --- The user's own data: everything kept for them, and its removal.
    exportData: signedIn.input(empty).mutation(({ ctx }) => {
      const projects = projectsOf(store, ctx.userId).filter((p) => p.ownerId === ctx.userId);
      return {
        user: { id: ctx.userId, email: ctx.auth.user.email, name: ctx.auth.user.name },
        settings: store.settings.get(ctx.userId) ?? {},
        projects: projects.map((p) => ({ ...p, todos: todosOf(store, p.id).map((x) => ({ ...x, messages: store.messages.get(x.id) ?? [] })) })),
        agents: [...store.agents.values()].filter((a) => a.userId === ctx.userId),
        exportedAt: new Date().toISOString(),
      };
    }),
    deleteAccount: signedIn.input(empty).mutation(async ({ ctx }) => {
      for (const p of projectsOf(store, ctx.userId)) {
        if (p.ownerId === ctx.userId) p.status = 'MARKED_DELETED';
        else store.members.set(p.id, store.members.get(p.id).filter((m) => m.userId !== ctx.userId));
      }
      for (const [agentId, a] of store.agents) if (a.userId === ctx.userId) store.agents.delete(agentId);
      store.settings.delete(ctx.userId);
      store.apiKeys.delete(ctx.userId);
      store.profiles.delete(ctx.userId);
      // The sign-in record goes too, with every session of it.
      const auth = await ctx.authContext?.();
      if (auth) {
        await auth.internalAdapter.deleteUserSessions(ctx.userId);
        await auth.internalAdapter.deleteUser(ctx.userId);
      }
      return { ok: true };
    }),
    // --- end of the user's own data.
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
