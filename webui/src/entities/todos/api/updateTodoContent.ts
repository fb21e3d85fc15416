import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { createLogger } from '../../../lib/logger';
import { listedTodo, patchListedTodo } from '../../../lib/api/todoLists';
import type { TodoDetail } from '../../../lib/api/router';
import { todoQuery } from './todoGet';

const log = createLogger('todos');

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
