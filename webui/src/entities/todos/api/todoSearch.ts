import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const SEARCH_STALE_MS = 30_000;

// The unified todo search within one project: cached for 30 s, never retried.
const todoSearchQuery = (query: string, projectId: string) => ({
  ...trpc.todo.searchUnified.queryOptions({ query, projectId }),
  staleTime: SEARCH_STALE_MS,
  retry: false as const,
});

export const useTodoSearch = (query: string, projectId: string | null) =>
  useQuery({ ...todoSearchQuery(query, projectId ?? ''), enabled: Boolean(query && projectId) });
