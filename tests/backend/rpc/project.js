import { addGroup, addMember, addMessage, addProject, addTodo, newAgent, projectsOf, publish, publishStatus, todosOf } from '../model/store.js';
import { boardState, heldReply, stopRunning, suggestGroup } from '../model/board.js';
import { attachmentList } from './_attachments.js';

const GONE = new Set(['DISMISSED', 'DELETED']);
const NEVER = 8_640_000_000_000_000;

export default ({ t, z, TRPCError, signedIn, registered, empty, store, id, projectFor, viewFor, frontendFor, state }) => {
  const view = (project) => ({ ...project, todoCount: todosOf(store, project.id).length, memberCount: store.members.get(project.id).length });
  const groupView = (projectId, g) => ({
    slug: g.slug,
    name: g.name,
    description: g.description ?? '',
    pinned: Boolean(g.pinned),
    archived: Boolean(g.archived),
    order: g.order,
    total: todosOf(store, projectId).filter((x) => x.groupTag === g.slug && !GONE.has(x.status)).length,
  });
  const isOwner = (userId, project) => project.ownerId === userId;
  const killSwitchChanged = (projectId) => publish(store, { type: 'project:kill_switch', payload: { projectId } }, { projectId });
  const surfacesChanged = (projectId) => publish(store, { type: 'project:surfaces_updated', payload: { projectId } }, { projectId });
  const todoCreated = (todo) => publish(store, { type: 'todo:new', payload: { projectId: todo.projectId, todo: { ...todo, messageIds: [] } } }, { projectId: todo.projectId });

  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => projectsOf(store, ctx.userId).map(view)),
    // --- A project's own life: made by a registered user, renamed by its editors, deleted by
    // its owner (marked, so that its address answers "Project not found").
    create: registered.input(z.object({ name: z.string().trim().min(1).max(200) })).mutation(({ ctx, input }) => {
      const u = ctx.auth.user;
      return view(addProject(store, { ownerId: ctx.userId, ownerName: u.name ?? null, ownerEmail: u.email ?? null, name: input.name }));
    }),
    update: signedIn.input(z.object({ projectId: id, name: z.string().trim().min(1).max(200) })).mutation(({ ctx, input }) => {
      const project = projectFor(ctx.userId, input.projectId);
      const role = store.members.get(project.id).find((m) => m.userId === ctx.userId)?.role;
      if (role === 'viewer') throw new TRPCError({ code: 'FORBIDDEN', message: 'Viewers cannot rename the project' });
      project.name = input.name;
      project.updatedAt = Date.now();
      return view(project);
    }),
    delete: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      const project = projectFor(ctx.userId, input.projectId);
      if (!isOwner(ctx.userId, project)) throw new TRPCError({ code: 'FORBIDDEN', message: 'Only the owner can delete the project' });
      project.status = 'MARKED_DELETED';
      project.updatedAt = Date.now();
      return { ok: true };
    }),
    // --- end of a project's own life.
    members: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      return store.members.get(input.projectId).map((m) => ({ ...m }));
    }),
    groups: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      return [...store.groups.get(input.projectId)].sort((a, b) => a.order - b.order).map((g) => groupView(input.projectId, g));
    }),
    upsertGroup: signedIn
      .input(
        z.object({
          projectId: id,
          slug: z.string().min(1).max(200),
          name: z.string().max(200).optional(),
          description: z.string().max(4000).optional(),
          pinned: z.boolean().optional(),
          archived: z.boolean().optional(),
          order: z.number().int().optional(),
        }),
      )
      .mutation(({ ctx, input }) => {
        projectFor(ctx.userId, input.projectId);
        const { projectId, slug, ...patch } = input;
        const list = store.groups.get(projectId);
        let group = list.find((g) => g.slug === slug);
        if (!group) group = addGroup(store, projectId, { slug, ...patch });
        else Object.assign(group, Object.fromEntries(Object.entries(patch).filter(([, v]) => v !== undefined)));
        return groupView(projectId, group);
      }),
    // The complete slug order of the board; groups it does not name keep their place after them.
    // A test can hold the reply (board.holdReorder) to see what the UI does meanwhile.
    reorderGroups: signedIn.input(z.object({ projectId: id, slugs: z.array(z.string()).max(1000) })).mutation(async ({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      const board = boardState(state);
      board.reorders.push({ projectId: input.projectId, slugs: input.slugs, at: Date.now() });
      await heldReply(board);
      const list = store.groups.get(input.projectId);
      const rank = new Map(input.slugs.map((s, i) => [s, i]));
      const sorted = [...list].sort((a, b) => (rank.get(a.slug) ?? input.slugs.length + a.order) - (rank.get(b.slug) ?? input.slugs.length + b.order));
      sorted.forEach((g, i) => (g.order = i));
      return { ok: true };
    }),
    suggestGroups: signedIn
      .input(z.object({ projectId: id, texts: z.array(z.string().max(8000)).max(1000), privateLane: z.boolean().optional() }))
      .mutation(({ ctx, input }) => {
        projectFor(ctx.userId, input.projectId);
        const groups = store.groups.get(input.projectId).filter((g) => !g.archived);
        return { slugs: input.texts.map((text) => suggestGroup(groups, text)) };
      }),
    surfaces: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      return (store.surfaces.get(input.projectId) ?? []).map((x) => ({ ...x }));
    }),
    upsertSurface: signedIn
      .input(z.object({ projectId: id, surfaceId: id, ref: z.string().min(1), title: z.string().optional(), group: z.string().nullish() }))
      .mutation(({ ctx, input }) => {
        projectFor(ctx.userId, input.projectId);
        const list = store.surfaces.get(input.projectId);
        let surface = list.find((x) => x.id === input.surfaceId);
        if (!surface) list.push((surface = { id: input.surfaceId, ref: input.ref, title: input.title ?? null, group: input.group ?? null, createdAt: Date.now() }));
        else Object.assign(surface, { ref: input.ref, title: input.title ?? surface.title, group: input.group ?? null });
        surfacesChanged(input.projectId);
        return { id: surface.id, createdAt: surface.createdAt };
      }),
    deleteSurface: signedIn.input(z.object({ projectId: id, surfaceId: id })).mutation(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      const list = store.surfaces.get(input.projectId);
      const i = list.findIndex((x) => x.id === input.surfaceId);
      if (i < 0) throw new TRPCError({ code: 'NOT_FOUND', message: 'Surface not found' });
      list.splice(i, 1);
      surfacesChanged(input.projectId);
      return { ok: true };
    }),
    createTodo: signedIn
      .input(
        z.object({
          projectId: id,
          todoId: z.string().uuid(),
          content: z.string().min(1).max(200_000),
          agentSettings: z.string().nullish(),
          groupTag: z.string().nullish(),
          scheduledTimestamp: z.number().nullish(),
          origin: z.string().optional(),
          kind: z.string().optional(),
          attachments: attachmentList(z).optional(),
          groupName: z.string().max(200).nullish(),
          autoDone: z.boolean().optional(),
          parentTodoId: z.string().nullish(),
        }),
      )
      .mutation(({ ctx, input }) => {
        const project = projectFor(ctx.userId, input.projectId);
        if (input.groupTag && input.groupName && !store.groups.get(input.projectId).some((g) => g.slug === input.groupTag)) {
          addGroup(store, input.projectId, { slug: input.groupTag, name: input.groupName });
        }
        if (store.todos.has(input.todoId)) throw new TRPCError({ code: 'CONFLICT', message: 'Todo already exists' });
        // 0 (like no time) starts at once; a time of its own schedules the start.
        const at = input.scheduledTimestamp || null;
        const blocked = Boolean(project.killSwitch);
        const status = at === NEVER || (blocked && at === null) ? 'PAUSED' : at !== null ? 'SCHEDULED' : 'TODO';
        const todo = addTodo(store, {
          id: input.todoId,
          projectId: input.projectId,
          content: input.content,
          status,
          creatorId: ctx.userId,
          agentSettingsId: input.agentSettings ?? null,
          groupTag: input.groupTag ?? null,
          scheduledTimestamp: blocked && at === null ? NEVER : at,
          contributorIds: [ctx.userId],
          autoDone: input.autoDone ?? false,
          parentTodoId: input.parentTodoId ?? null,
          attachments: input.attachments ?? [],
          ...(input.kind ? { kind: input.kind } : {}),
        });
        // --- The request is the todo's first message, with its attachments and start time.
        const first = addMessage(store, todo.id, { role: 'user', content: input.content });
        Object.assign(first, { userId: ctx.userId, attachments: input.attachments ?? [], scheduledTimestamp: todo.scheduledTimestamp ?? 0 });
        // --- end of the first message.
        todoCreated(todo);
        return { ...todo };
      }),
    // The emergency stop: a user-scope switch stops the caller's running todos, a project-scope
    // one (owner only) everyone's; new todos stay paused while it is set.
    pressKillSwitch: signedIn.input(z.object({ projectId: id, scope: z.enum(['user', 'project']) })).mutation(({ ctx, input }) => {
      const project = projectFor(ctx.userId, input.projectId);
      const owner = isOwner(ctx.userId, project);
      const current = project.killSwitch;
      if (input.scope === 'project' && !owner) throw new TRPCError({ code: 'FORBIDDEN', message: 'Only the owner can stop the whole project' });
      if (current && !(current.scope === 'user' && owner && input.scope === 'project')) {
        throw new TRPCError({ code: 'CONFLICT', message: 'The emergency stop is already on' });
      }
      project.killSwitch = { scope: input.scope, userId: ctx.userId, auto: false, limit: 30, pressedAt: Date.now() };
      for (const todo of stopRunning(store, input.projectId, input.scope === 'user' ? ctx.userId : null)) publishStatus(store, todo);
      killSwitchChanged(input.projectId);
      return { killSwitch: project.killSwitch };
    }),
    releaseKillSwitch: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      const project = projectFor(ctx.userId, input.projectId);
      if (!project.killSwitch) return { ok: true };
      if (project.killSwitch.scope === 'project' && !isOwner(ctx.userId, project)) {
        throw new TRPCError({ code: 'FORBIDDEN', message: 'Only the owner can resume the project' });
      }
      project.killSwitch = null;
      killSwitchChanged(input.projectId);
      return { ok: true };
    }),
    // --- A todo from a registry template: by the template's id, or as the user edited it. A
    // template that names its own agent brings that agent along (made once per user).
    startFromTemplate: signedIn
      .input(
        z
          .object({
            projectId: id,
            specId: z.string().min(1).optional(),
            systemMessage: z.string().max(200_000).optional(),
            content: z.string().trim().min(1).max(200_000).optional(),
            agentName: z.string().trim().min(1).max(200).optional(),
            groupTag: z.string().nullish(),
            scheduledTimestamp: z.number().nullish(),
          })
          .strict()
          .refine((x) => (x.specId !== undefined) !== (x.content !== undefined && x.systemMessage !== undefined && x.agentName !== undefined), {
            message: 'Either a template id, or the system message, content and agent name',
          }),
      )
      .mutation(({ ctx, input }) => {
        projectFor(ctx.userId, input.projectId);
        const spec = input.specId !== undefined ? store.templates.get(input.specId) : null;
        if (input.specId !== undefined && !spec) throw new TRPCError({ code: 'NOT_FOUND', message: 'Template not found' });
        const mine = [...store.agents.values()].filter((a) => a.userId === ctx.userId);
        const order = mine.reduce((m, a) => Math.max(m, a.order + 1), 0);
        let agent;
        if (spec) {
          agent =
            mine.find((a) => a.specId === spec.id) ??
            newAgent(store, {
              userId: ctx.userId,
              name: spec.agentConfig?.name?.trim() || spec.name,
              color: spec.agentConfig?.color ?? null,
              systemMessage: spec.body ?? '',
              privatePrompt: Boolean(spec.agentConfig?.privatePrompt),
              specId: spec.id,
              order,
            });
        } else {
          agent = mine.find((a) => a.name === input.agentName) ?? newAgent(store, { userId: ctx.userId, name: input.agentName, systemMessage: input.systemMessage, order });
        }
        const content = spec ? `${spec.name}\n${spec.description ?? ''}`.trim() : input.content;
        const todo = addTodo(store, {
          projectId: input.projectId,
          content,
          status: 'TODO',
          creatorId: ctx.userId,
          agentSettingsId: agent.id,
          groupTag: input.groupTag ?? null,
          specId: spec?.id ?? null,
          contributorIds: [ctx.userId],
        });
        if (spec) store.registry.uses.set(spec.id, (store.registry.uses.get(spec.id) ?? 0) + 1);
        todoCreated(todo);
        return { ...todo };
      }),
    // --- end of starting from a template.
    subscribe: signedIn.input(z.object({ projectId: id })).mutation(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      frontendFor(ctx).projects.add(input.projectId);
      return { ok: true };
    }),
    // The project's brand: its business context's name and voice, when there is one.
    getBrand: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      const bc = store.businessContexts.get(input.projectId);
      return bc ? { name: bc.name ?? null, website: bc.website ?? null, brandVoice: bc.brandVoice ?? null } : null;
    }),
    // A registered user becomes a member at once; another address is kept as an invitation.
    share: registered
      .input(z.object({ projectId: id, email: z.string().trim().toLowerCase().email('Enter a valid e-mail address'), role: z.enum(['editor', 'viewer']).optional() }))
      .mutation(async ({ ctx, input }) => {
        const project = projectFor(ctx.userId, input.projectId);
        if (project.ownerId !== ctx.userId) throw new TRPCError({ code: 'FORBIDDEN', message: 'Only the owner can share the project' });
        const members = store.members.get(project.id);
        if (members.some((m) => m.email === input.email)) throw new TRPCError({ code: 'CONFLICT', message: `${input.email} is already a member` });
        const auth = await ctx.authContext?.();
        const user = auth ? (await auth.internalAdapter.findUserByEmail(input.email))?.user : null;
        project.isShared = true;
        if (user) {
          const member = { userId: user.id, name: user.name, email: input.email, role: input.role ?? 'editor' };
          addMember(store, project.id, member);
          return { member, invited: false };
        }
        project.invites = [...(project.invites ?? []), { email: input.email, role: input.role ?? 'editor', createdAt: Date.now() }];
        return { member: null, invited: true };
      }),
  });
};
