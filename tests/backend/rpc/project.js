import { projectsOf, todosOf } from '../model/store.js';

export default ({ t, z, signedIn, empty, store, id, projectFor, viewFor, frontendFor }) => {
  const view = (project) => ({ ...project, todoCount: todosOf(store, project.id).length, memberCount: store.members.get(project.id).length });
  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => projectsOf(store, ctx.userId).map(view)),
    members: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      return store.members.get(input.projectId).map((m) => ({ ...m }));
    }),
    groups: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      return store.groups.get(input.projectId).map((g) => ({ ...g }));
    }),
    surfaces: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      return [];
    }),
    subscribe: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      frontendFor(ctx).projects.add(input.projectId);
      return { ok: true };
    }),
  });
};
