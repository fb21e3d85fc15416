// A todo made or dropped here, written into the cached lists of its project at once.
import type { InfiniteData, QueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { Todo, TodoPage } from '../../../lib/api/router';

type Lists = InfiniteData<TodoPage>;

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
