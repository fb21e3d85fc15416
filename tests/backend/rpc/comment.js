// Comments on a todo's messages, one thread per message. The author of a comment may edit it
// for 15 minutes; the author and the todo's owner may delete it; the owner resolves threads.
import { chatState } from '../model/chat.js';
import { newId, publish } from '../model/store.js';

const EDIT_MS = 15 * 60_000;

export default ({ t, z, TRPCError, signedIn, store, id, todoFor, readableTodoFor }) => {
  const listOf = (todoId) => {
    chatState(store);
    if (!store.comments.has(todoId)) store.comments.set(todoId, []);
    return store.comments.get(todoId);
  };
  const changed = (todoId, kind, comment) => publish(store, { type: 'todo:comment_update', payload: { todoId, kind, comment } }, { todoId });
  const owner = (todo, userId) => todo.creatorId === userId || todo.ownerId === userId;
  const find = (todoId, commentId) => {
    const c = listOf(todoId).find((x) => x.id === commentId);
    if (!c) throw new TRPCError({ code: 'NOT_FOUND', message: 'Comment not found' });
    return c;
  };
  return t.router({
    // Anyone who may read the todo reads and writes its threads (a shared todo's visitors too).
    list: signedIn.input(z.object({ todoId: id })).query(({ ctx, input }) => {
      readableTodoFor(ctx.userId, input.todoId);
      return listOf(input.todoId);
    }),
    add: signedIn
      .input(z.object({ todoId: id, messageId: id, content: z.string().min(1).max(2000), quote: z.object({ exact: z.string().max(2000) }).nullish() }))
      .mutation(({ ctx, input }) => {
        readableTodoFor(ctx.userId, input.todoId);
        const c = { id: newId(), messageId: input.messageId, authorId: ctx.userId, authorName: ctx.auth.user.name ?? null, content: input.content, createdAt: Date.now(), editedAt: null, quote: input.quote ?? null, resolved: false };
        listOf(input.todoId).push(c);
        changed(input.todoId, 'added', c);
        return c;
      }),
    edit: signedIn.input(z.object({ todoId: id, commentId: id, content: z.string().min(1).max(2000) })).mutation(({ ctx, input }) => {
      todoFor(ctx.userId, input.todoId);
      const c = find(input.todoId, input.commentId);
      if (c.authorId !== ctx.userId || Date.now() - c.createdAt > EDIT_MS) throw new TRPCError({ code: 'FORBIDDEN', message: 'This comment can no longer be edited' });
      Object.assign(c, { content: input.content, editedAt: Date.now() });
      changed(input.todoId, 'edited', c);
      return c;
    }),
    delete: signedIn.input(z.object({ todoId: id, commentId: id })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      const c = find(input.todoId, input.commentId);
      if (c.authorId !== ctx.userId && !owner(todo, ctx.userId)) throw new TRPCError({ code: 'FORBIDDEN', message: 'Not your comment' });
      const list = listOf(input.todoId);
      list.splice(list.indexOf(c), 1);
      changed(input.todoId, 'deleted', c);
      return { ok: true };
    }),
    resolve: signedIn.input(z.object({ todoId: id, messageId: id, resolved: z.boolean() })).mutation(({ ctx, input }) => {
      const todo = todoFor(ctx.userId, input.todoId);
      if (!owner(todo, ctx.userId)) throw new TRPCError({ code: 'FORBIDDEN', message: 'Only the owner resolves threads' });
      for (const c of listOf(input.todoId)) if (c.messageId === input.messageId) c.resolved = input.resolved;
      changed(input.todoId, 'refresh', null);
      return { ok: true };
    }),
  });
};
