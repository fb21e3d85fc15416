import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const TODO_MESSAGE_LIMIT = 50;
export const todoQuery = (todoId: string) => trpc.todo.get.queryOptions({ todoId, messageLimit: TODO_MESSAGE_LIMIT });
export const useTodo = (todoId: string | null) => useQuery({ ...todoQuery(todoId ?? ''), enabled: Boolean(todoId) });
