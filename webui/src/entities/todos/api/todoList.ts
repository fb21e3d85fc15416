import { useInfiniteQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { sharePages } from '../../../lib/api/todoLists';

export const TODO_PAGE_LIMIT = 400;

export interface TodoListFilters {
  search?: string;
  starredOnly?: boolean;
  contributorIds?: string[];
  includePrivate?: boolean;
}

// The project's todos, a page at a time, newest activity first. Filters absent from the input
// keep the plain list's key, so the board and the sidebar share one entry.
export const todoListQuery = (projectId: string, filters: TodoListFilters = {}) => {
  const input: { projectId: string; limit: number } & TodoListFilters = { projectId, limit: TODO_PAGE_LIMIT };
  if (filters.search) input.search = filters.search;
  if (filters.starredOnly) input.starredOnly = true;
  if (filters.contributorIds?.length) input.contributorIds = filters.contributorIds;
  if (filters.includePrivate) input.includePrivate = true;
  return trpc.todo.list.infiniteQueryOptions(input, { getNextPageParam: (page) => page.nextCursor ?? undefined, structuralSharing: sharePages });
};

export const useTodoList = (projectId: string | null, filters?: TodoListFilters) =>
  useInfiniteQuery({ ...todoListQuery(projectId ?? '', filters), enabled: Boolean(projectId) });
