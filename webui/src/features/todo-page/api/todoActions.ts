// The header menu's writes to one todo: sharing by link, the star, marking it done. Each shows
// at once in the todo's cache entry and the project's lists and is put back, with an "Error"
// toast, when the backend refuses it.
import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import type { Todo, TodoDetail } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { todoQuery } from '../../../entities/todos';
import { listedTodo, patchListedTodo } from '../../../lib/api/todoLists';
import { errorText } from '../../../lib/errors';

type Patch = Partial<Pick<Todo, 'status' | 'starred'>> & { isPublic?: boolean };

// Applies `patch` and gives what puts the todo back as it was.
function applyPatch(qc: QueryClient, todoId: string, projectId: string | null, patch: Patch): () => void {
  const key = todoQuery(todoId).queryKey;
  const before = qc.getQueryData<TodoDetail>(key);
  const listed = projectId ? listedTodo(qc, projectId, todoId) : undefined;
  if (before) qc.setQueryData<TodoDetail>(key, { ...before, ...patch });
  if (projectId) patchListedTodo(qc, projectId, todoId, (t) => ({ ...t, ...patch }));
  return () => {
    if (before) qc.setQueryData<TodoDetail>(key, before);
    if (projectId && listed) patchListedTodo(qc, projectId, todoId, () => listed);
  };
}

const refused = (e: unknown) => showError('Error', errorText(e));

export function useTodoActions(todoId: string, projectId: string | null) {
  const qc = useQueryClient();
  const update = useMutation(
    trpc.todo.update.mutationOptions({
      onMutate: ({ starred, isPublic }) => ({ restore: applyPatch(qc, todoId, projectId, { ...(starred !== undefined && { starred }), ...(isPublic !== undefined && { isPublic }) }) }),
      onError: (e, _input, context) => {
        context?.restore();
        refused(e);
      },
    }),
  );
  const status = useMutation(
    trpc.todo.updateStatus.mutationOptions({
      onMutate: ({ status: next }) => ({ restore: applyPatch(qc, todoId, projectId, { status: next }) }),
      onError: (e, _input, context) => {
        context?.restore();
        refused(e);
      },
    }),
  );
  return {
    setShared: (isPublic: boolean) => update.mutateAsync({ todoId, isPublic }).then(
      () => true,
      () => false,
    ),
    setStarred: (starred: boolean) => update.mutate({ todoId, starred }),
    markDone: () => status.mutate({ todoId, status: 'DONE' }),
  };
}
