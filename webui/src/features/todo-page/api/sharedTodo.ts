// A shared todo, read by anyone with its address. Its record is the one todo.get answers, so the
// answer also fills that query's entry: the chat column and everything else that reads the todo
// from the cache find it there and ask the backend for nothing more.
import { queryOptions, useQuery } from '@tanstack/react-query';
import type { TodoDetail } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { TODO_MESSAGE_LIMIT, todoQuery } from '../../../entities/todos';

export function sharedTodoQuery(todoId: string) {
  const base = trpc.todo.getPublic.queryOptions({ todoId, messageLimit: TODO_MESSAGE_LIMIT });
  const read = base.queryFn!;
  return queryOptions({
    ...base,
    queryFn: async (ctx: Parameters<typeof read>[0]): Promise<TodoDetail | null> => {
      const todo = await read(ctx);
      if (todo) ctx.client.setQueryData(todoQuery(todoId).queryKey, todo);
      return todo;
    },
  });
}

export const useSharedTodo = (todoId: string, enabled = true) => useQuery({ ...sharedTodoQuery(todoId), enabled });
