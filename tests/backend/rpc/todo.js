import { TODO_STATUSES, addMessage, publish, publishStatus, setTodoStatus, todosOf } from '../model/store.js';
import { attachmentList } from './_attachments.js';
import { messageOut, olderMessages, todoPageFields } from '../model/chat.js';

const PAGE = 50;

export default ({ t, z, TRPCError, open, signedIn, store, id, projectFor, viewFor, todoFor, frontendFor, sharedTodo, readableTodoFor }) => {
  const withMessages = (todo, limit) => {
    const all = store.messages.get(todo.id) ?? [];
    const messages = all.slice(-limit).map((m) => messageOut(store, m));
    return { ...todo, ...todoPageFields(store, todo), messages, messageIds: messages.map((m) => m.id), hasMoreMessages: all.length > limit };
  };
  const newestFirst = (a, b) => b.lastActivityAt - a.lastActivityAt;
  // A deleted todo is kept with the status it had, so that it can be restored.
  const deletedTodoFor = (userId, todoId) => {
    const todo = store.todos.get(todoId);
    if (!todo || todo.status !== 'DELETED') throw new TRPCError({ code: 'NOT_FOUND', message: 'Todo not found' });
    projectFor(userId, todo.projectId);
    return todo;
  };
  return t.router({
    delete: signedIn.input(z.object({ todoId: id })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      todo.statusBeforeDelete = todo.status;
      setTodoStatus(store, todo.id, 'DELETED');
      return { ok: true };
    }),
    restore: signedIn.input(z.object({ todoId: id })).mutation(({ ctx, input }) => {
      const todo = deletedTodoFor(ctx.userId, input.todoId);
      setTodoStatus(store, todo.id, todo.statusBeforeDelete ?? 'PAUSED');
      delete todo.statusBeforeDelete;
      return { ...todo };
    }),
    get: signedIn
      .input(z.object({ todoId: id, messageLimit: z.number().int().positive().optional() }))
      .query(({ ctx, input }) => withMessages(readableTodoFor(ctx.userId, input.todoId), input.messageLimit ?? 50)),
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
      .input(z.object({ todoId: id, content: z.string().max(200_000).optional(), starred: z.boolean().optional(), groupTag: z.string().nullish(), isPublic: z.boolean().optional() }))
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
    updateAndStart: signedIn.input(z.object({ todoId: id, agentSettings: z.string().nullish(), content: z.string().max(200_000).optional(), messageId: z.string().optional(), autoDone: z.boolean().optional() })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      const project = store.projects.get(todo.projectId);
      if (project.killSwitch) throw new TRPCError({ code: 'FORBIDDEN', message: 'The emergency stop is on: nothing new starts until it is resumed' });
      const waiting = input.messageId && (store.messages.get(todo.id) ?? []).find((m) => m.id === input.messageId);
      if (input.messageId && !waiting) throw new TRPCError({ code: 'NOT_FOUND', message: 'Message not found' });
      if (waiting) Object.assign(waiting, { scheduledTimestamp: 0, ...(input.content !== undefined ? { content: input.content } : {}) });
      else if (input.content !== undefined) todo.content = input.content;
      if (input.agentSettings) todo.agentSettingsId = input.agentSettings;
      if (input.autoDone !== undefined) todo.autoDone = input.autoDone;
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
    // --- The in-page assistant's thread: its todos (kind "orchestrator").
    listOrchestrators: signedIn.input(z.object({ projectId: id, limit: z.number().int().positive().max(100).optional() })).query(({ ctx, input }) => {
      viewFor(ctx.userId, input.projectId);
      return todosOf(store, input.projectId)
        .filter((x) => x.kind === 'orchestrator' && x.creatorId === ctx.userId)
        .sort(newestFirst)
        .slice(0, input.limit ?? 20);
    }),
    // --- end of the assistant's thread.
    // --- A user's report of an agent's output that should not have been.
    reportAiOutput: signedIn.input(z.object({ details: z.string().trim().min(1).max(10_000) })).mutation(({ ctx, input }) => {
      store.aiReports.push({ userId: ctx.userId, details: input.details, createdAt: Date.now() });
      return { ok: true };
    }),
    // --- end of the report.
    // --- Sending from the composer: a user message with its attachments (their records, no
    // bytes), published to the todo's watchers. Refusals come from model.fail (FORBIDDEN for a
    // usage limit).
    addMessage: signedIn
      .input(
        z.object({
          todoId: id,
          projectId: id,
          content: z.string().max(200_000),
          agentSettings: z.string().nullish(),
          scheduledTimestamp: z.number().nullish(),
          attachments: attachmentList(z).optional(),
          autoDone: z.boolean().optional(),
          origin: z.string().optional(),
        }),
      )
      .mutation(({ ctx, input }) => {
        const todo = todoFor(ctx.userId, input.todoId);
        if (todo.projectId !== input.projectId) throw new TRPCError({ code: 'BAD_REQUEST', message: 'The todo is not in that project' });
        if (!input.content.trim() && !input.attachments?.length) throw new TRPCError({ code: 'BAD_REQUEST', message: 'Empty message' });
        const message = addMessage(store, todo.id, { role: 'user', content: input.content });
        Object.assign(message, { userId: ctx.userId, attachments: input.attachments ?? [], scheduledTimestamp: input.scheduledTimestamp ?? 0, origin: input.origin ?? null });
        if (input.agentSettings) todo.agentSettingsId = input.agentSettings;
        if (input.autoDone !== undefined) todo.autoDone = input.autoDone;
        const out = { ...message, blocks: [] };
        publish(store, { type: 'todo:new_message_created', payload: { ...out, messageId: message.id } }, { todoId: todo.id });
        return out;
      }),
    // --- end of sending.
    // --- Older messages of a todo, newest last, before the message `before` (or the newest).
    getMessages: signedIn
      .input(z.object({ todoId: id, before: z.string().optional(), limit: z.number().int().positive().max(500).optional() }))
      .query(({ ctx, input }) => {
        readableTodoFor(ctx.userId, input.todoId);
        return olderMessages(store, input.todoId, input.before, input.limit ?? 50);
      }),
    // --- end of older messages.
    // --- A shared todo, for anyone with its address (no session needed): the same record as
    // todo.get, or null when the todo is not shared.
    getPublic: open.input(z.object({ todoId: id, messageLimit: z.number().int().positive().optional() })).query(({ input }) => {
      const todo = sharedTodo(input.todoId);
      return todo ? withMessages(todo, input.messageLimit ?? 50) : null;
    }),
    // --- end of the shared todo.
    // --- Editing what was said: a user's own message text, and a block's stored result.
    updateMessage: signedIn.input(z.object({ todoId: id, messageId: id, content: z.string().trim().min(1).max(200_000) })).mutation(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      const message = (store.messages.get(input.todoId) ?? []).find((m) => m.id === input.messageId);
      if (!message) throw new TRPCError({ code: 'NOT_FOUND', message: 'Message not found' });
      if (message.role !== 'user' || (message.userId && message.userId !== ctx.userId)) throw new TRPCError({ code: 'FORBIDDEN', message: 'Only your own messages can be edited' });
      message.content = input.content;
      message.editedAt = Date.now();
      return { ...message };
    }),
    clearBlockResult: signedIn.input(z.object({ todoId: id, blockId: id })).mutation(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      const block = store.blocks.get(input.blockId);
      if (!block || block.todoId !== input.todoId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Block not found' });
      block.result = null;
      return { ok: true };
    }),
    // --- end of editing.
  });
};
