import { useInfiniteQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

// The project's todos, a page at a time, newest activity first.
export const todoListQuery = (projectId: string) =>
  trpc.todo.list.infiniteQueryOptions({ projectId }, { getNextPageParam: (page) => page.nextCursor ?? undefined });

export const useTodoList = (projectId: string | null) =>
  useInfiniteQuery({ ...todoListQuery(projectId ?? ''), enabled: Boolean(projectId) });
