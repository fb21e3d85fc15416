// The board's writes into the cached lists and groups of one project, and the one error toast
// a failed write shows.
import type { InfiniteData, QueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { showError } from '../../../components/ui/toast';
import type { ProjectGroup, Todo, TodoPage } from '../../../lib/api/router';

type Lists = InfiniteData<TodoPage>;

export const groupsKey = (projectId: string) => trpc.project.groups.queryKey({ projectId });

export function patchGroups(qc: QueryClient, projectId: string, fn: (groups: ProjectGroup[]) => ProjectGroup[]) {
  qc.setQueryData<ProjectGroup[]>(groupsKey(projectId), (old) => (old ? fn(old) : old));
}

export const refetchGroups = (qc: QueryClient, projectId: string) => qc.invalidateQueries({ queryKey: groupsKey(projectId) });

// A new todo at the top of the project's lists that a search does not narrow.
export function prependTodo(qc: QueryClient, todo: Todo) {
  for (const q of qc.getQueryCache().findAll({ queryKey: trpc.todo.list.infiniteQueryKey({ projectId: todo.projectId }) })) {
    const input = (q.queryKey[1] as { input?: { search?: string } } | undefined)?.input;
    if (input?.search) continue;
    qc.setQueryData<Lists>(q.queryKey, (old) => {
      if (!old?.pages || old.pages.some((p) => p.items.some((t) => t.id === todo.id))) return old;
      const [first, ...rest] = old.pages;
      return { ...old, pages: [{ ...(first ?? { nextCursor: null }), items: [todo, ...(first?.items ?? [])] }, ...rest] };
    });
  }
}

export function removeTodo(qc: QueryClient, projectId: string, todoId: string) {
  qc.setQueriesData<Lists>({ queryKey: trpc.todo.list.infiniteQueryKey({ projectId }) }, (old) =>
    old?.pages ? { ...old, pages: old.pages.map((p) => ({ ...p, items: p.items.filter((t) => t.id !== todoId) })) } : old,
  );
}

export const failed = (fallback: string) => (e: unknown) => showError('Error', errorText(e) || fallback);
