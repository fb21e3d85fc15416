import { useMutation, useQueryClient, type InfiniteData } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { createLogger } from '../../../lib/logger';
import type { Todo, TodoDetail, TodoPage } from '../../../lib/api/router';
import { todoQuery } from './todoGet';

const log = createLogger('todos');

type Lists = InfiniteData<TodoPage>;

// Every cached list of the project (plain and filtered), with `fn` applied to the todo's row.
export function patchListedTodo(qc: ReturnType<typeof useQueryClient>, projectId: string, todoId: string, fn: (t: Todo) => Todo) {
  qc.setQueriesData<Lists>({ queryKey: trpc.todo.list.infiniteQueryKey({ projectId }) }, (data) =>
    data?.pages
      ? { ...data, pages: data.pages.map((p) => (p.items.some((t) => t.id === todoId) ? { ...p, items: p.items.map((t) => (t.id === todoId ? fn(t) : t)) } : p)) }
      : data,
  );
}

export function listedTodo(qc: ReturnType<typeof useQueryClient>, projectId: string, todoId: string): Todo | undefined {
  for (const [, data] of qc.getQueriesData<Lists>({ queryKey: trpc.todo.list.infiniteQueryKey({ projectId }) })) {
    const found = data?.pages?.flatMap((p) => p.items).find((t) => t.id === todoId);
    if (found) return found;
  }
  return undefined;
}

// Edits a todo's text at once, in the project's lists and in the todo's own record (its page's
// title); a failed save puts the old text back in both, and the caller shows the error.
export function useUpdateTodoContent(projectId: string) {
  const qc = useQueryClient();
  const setContent = (todoId: string, content: string) => {
    patchListedTodo(qc, projectId, todoId, (t) => ({ ...t, content }));
    qc.setQueryData<TodoDetail>(todoQuery(todoId).queryKey, (old) => (old ? { ...old, content } : old));
  };
  return useMutation(
    trpc.todo.update.mutationOptions({
      onMutate: ({ todoId, content }) => {
        const old = qc.getQueryData<TodoDetail>(todoQuery(todoId).queryKey)?.content ?? listedTodo(qc, projectId, todoId)?.content;
        if (content !== undefined) setContent(todoId, content);
        return { old };
      },
      onError: (e, { todoId }, context) => {
        log.error('Failed to update todo content:', e);
        if (context?.old !== undefined) setContent(todoId, context.old);
      },
    }),
  );
}
