// A todo with its latest messages: the entry the todo page and the realtime patches share.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const TODO_MESSAGE_LIMIT = 50;

export const todoQuery = (todoId: string) => trpc.todo.get.queryOptions({ todoId, messageLimit: TODO_MESSAGE_LIMIT });

export function useTodo(todoId: string | null) {
  return useQuery({ ...todoQuery(todoId ?? ''), enabled: !!todoId });
}
