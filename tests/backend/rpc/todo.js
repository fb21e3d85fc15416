import crypto from 'node:crypto';
import { TODO_STATUSES, publishStatus, setTodoStatus, todosOf } from '../model/store.js';

const PAGE = 50;

export default ({ t, z, TRPCError, signedIn, store, id, projectFor, viewFor, todoFor, frontendFor }) => {
  const withMessages = (todo, limit) => {
    const all = store.messages.get(todo.id) ?? [];
    const messages = all.slice(-limit).map((m) => ({ ...m, blocks: m.blockIds.map((b) => store.blocks.get(b)) }));
    return { ...todo, messages, hasMoreMessages: all.length > limit };
  };
  const newestFirst = (a, b) => b.lastActivityAt - a.lastActivityAt;
  return t.router({
    get: signedIn
      .input(z.object({ todoId: id, messageLimit: z.number().int().positive().optional() }))
      .query(({ ctx, input }) => withMessages(todoFor(ctx.userId, input.todoId), input.messageLimit ?? 50)),
    list: signedIn
      .input(
        z.object({
          projectId: id,
          agentSettingsId: z.string().optional(),
          limit: z.number().int().positive().max(1000).optional(),
          search: z.string().max(1000).optional(),
          starredOnly: z.boolean().optional(),
          contributorIds: z.array(z.string()).max(500).optional(),
          includePrivate: z.boolean().optional(),
          cursor: z.number().int().nonnegative().nullish(),
        }),
      )
      .query(({ ctx, input }) => {
        viewFor(ctx.userId, input.projectId);
        const words = (input.search ?? '').trim().toLowerCase();
        const people = input.contributorIds?.length ? new Set(input.contributorIds) : null;
        const all = todosOf(store, input.projectId)
          .filter((x) => !input.agentSettingsId || x.agentSettingsId === input.agentSettingsId)
          .filter((x) => !words || x.content.toLowerCase().includes(words))
          .filter((x) => !input.starredOnly || x.starred)
          .filter((x) => !people || [x.creatorId, x.ownerId, ...(x.contributorIds ?? [])].some((u) => u && people.has(u)))
          .filter((x) => !x.privateOwnerId || (input.includePrivate && x.privateOwnerId === ctx.userId))
          .sort(newestFirst);
        const start = input.cursor ?? 0;
        const limit = input.limit ?? PAGE;
        const items = all.slice(start, start + limit);
        return { items, nextCursor: start + limit < all.length ? start + limit : null, total: all.length };
      }),
    update: signedIn
      .input(z.object({ todoId: id, content: z.string().max(200_000).optional(), starred: z.boolean().optional(), groupTag: z.string().nullish() }))
      .mutation(({ ctx, input }) => {
        const todo = todoFor(ctx.userId, input.todoId);
        const { todoId, ...patch } = input;
        const regrouped = patch.groupTag !== undefined && (patch.groupTag ?? null) !== (todo.groupTag ?? null);
        Object.assign(todo, patch, { updatedAt: Date.now() });
        if (regrouped) publishStatus(store, todo);
        return { ...todo };
      }),
    updateStatus: signedIn.input(z.object({ todoId: id, status: z.enum(TODO_STATUSES) })).mutation(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      return { ...setTodoStatus(store, input.todoId, input.status) };
    }),
    // Starts a proposal (or a paused todo) with the given agent; refused while the emergency stop
    // holds the caller's work.
    updateAndStart: signedIn.input(z.object({ todoId: id, agentSettings: z.string().nullish(), content: z.string().max(200_000).optional() })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      const project = store.projects.get(todo.projectId);
      if (project.killSwitch) throw new TRPCError({ code: 'FORBIDDEN', message: 'The emergency stop is on: nothing new starts until it is resumed' });
      if (input.content !== undefined) todo.content = input.content;
      if (input.agentSettings) todo.agentSettingsId = input.agentSettings;
      todo.scheduledTimestamp = null;
      return { ...setTodoStatus(store, input.todoId, 'TODO') };
    }),
    subscribe: signedIn.input(z.object({ todoId: id })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      frontendFor(ctx).todos.add(input.todoId);
      return withMessages(todo, 50);
    }),
    listChildren: signedIn.input(z.object({ todoId: id })).query(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      return [...store.todos.values()].filter((x) => x.parentTodoId === input.todoId && x.status !== 'DELETED').sort(newestFirst);
    }),
    // The unified search: todos whose content, and messages whose text, contain the query.
    searchUnified: signedIn.input(z.object({ query: z.string(), projectId: z.string().optional() })).query(({ ctx, input }) => {
      const q = input.query.trim().toLowerCase();
      if (input.projectId) projectFor(ctx.userId, input.projectId);
      if (!q) return { todos: [], hits: [], warnings: [] };
      const visible = [...store.todos.values()].filter(
        (x) => x.status !== 'DELETED' && (input.projectId ? x.projectId === input.projectId : store.members.get(x.projectId)?.some((m) => m.userId === ctx.userId)),
      );
      const todos = visible.filter((x) => x.content.toLowerCase().includes(q)).sort(newestFirst);
      const hits = visible.flatMap((x) =>
        (store.messages.get(x.id) ?? [])
          .filter((m) => m.content.toLowerCase().includes(q))
          .map((m) => ({ todoId: x.id, projectId: x.projectId, messageId: m.id, snippet: m.content.slice(0, 160) })),
      );
      return { todos, hits, warnings: [] };
    }),
    // --- The agent that works on a todo.
    updateAgentMapping: signedIn.input(z.object({ todoId: id, agentSettingsId: id })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      const agent = store.agents.get(input.agentSettingsId);
      if (!agent || agent.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Agent settings not found' });
      Object.assign(todo, { agentSettingsId: agent.id, updatedAt: Date.now() });
      return { ...todo };
    }),
    // --- end of the todo's agent.
    // --- The in-page assistant's thread: its todos (kind "orchestrator") and the user's turns.
    listOrchestrators: signedIn.input(z.object({ projectId: id, limit: z.number().int().positive().max(100).optional() })).query(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      return todosOf(store, input.projectId)
        .filter((x) => x.kind === 'orchestrator' && x.creatorId === ctx.userId)
        .sort(newestFirst)
        .slice(0, input.limit ?? 20);
    }),
    getMessages: signedIn
      .input(z.object({ todoId: id, before: z.string().optional(), limit: z.number().int().positive().max(200).optional() }))
      .query(({ ctx, input }) => {
        const todo = todoFor(ctx.userId, input.todoId);
        const all = store.messages.get(todo.id) ?? [];
        const end = input.before ? all.findIndex((m) => m.id === input.before) : all.length;
        const upTo = end < 0 ? 0 : end;
        const start = Math.max(0, upTo - (input.limit ?? 20));
        return { messages: all.slice(start, upTo).map((m) => ({ ...m, blocks: m.blockIds.map((b) => store.blocks.get(b)) })), hasMore: start > 0 };
      }),
    addMessage: signedIn
      .input(
        z.object({
          todoId: id,
          projectId: id,
          content: z.string().min(1).max(200_000),
          agentSettings: z.string().nullish(),
          origin: z.string().optional(),
          scheduledTimestamp: z.number().nullish(),
        }),
      )
      .mutation(({ ctx, input }) => {
        const todo = todoFor(ctx.userId, input.todoId);
        const list = store.messages.get(todo.id) ?? [];
        store.messages.set(todo.id, list);
        const message = { id: crypto.randomUUID(), role: 'user', userId: ctx.userId, content: input.content, blockIds: [], origin: input.origin ?? null, createdAt: Date.now() };
        list.push(message);
        todo.lastActivityAt = message.createdAt;
        todo.messageCount = list.length;
        return { ...message, blocks: [] };
      }),
    // --- end of the assistant's thread.
  });
};
