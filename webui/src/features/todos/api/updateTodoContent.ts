import { useMutation, useQueryClient, type InfiniteData } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { createLogger } from '../../../lib/logger';
import type { TodoPage } from '../../../lib/api/router';

const log = createLogger('todos');

// Edits a todo's text in the project's list at once; a failed save restores the old text.
export function useUpdateTodoContent(projectId: string) {
  const qc = useQueryClient();
  const key = trpc.todo.list.infiniteQueryKey({ projectId });
  const setContent = (todoId: string, content: string) =>
    qc.setQueryData<InfiniteData<TodoPage>>(key, (data) =>
      data && {
        ...data,
        pages: data.pages.map((p) => ({ ...p, items: p.items.map((t) => (t.id === todoId ? { ...t, content } : t)) })),
      },
    );
  return useMutation(
    trpc.todo.update.mutationOptions({
    onMutate: ({ todoId, content }) => {
      const old = qc.getQueryData<InfiniteData<TodoPage>>(key)?.pages.flatMap((p) => p.items).find((t) => t.id === todoId)?.content;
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
