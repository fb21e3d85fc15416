import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { patchListedTodo } from '../../../lib/api/todoLists';
import { failed, refetchGroups } from './boardCache';

// Moves a todo into a group (null: out of every group): the row moves at once, the groups'
// totals follow from the service; a failure puts the row back.
export function useMoveTodo(projectId: string) {
  const qc = useQueryClient();
  const update = useMutation(trpc.todo.update.mutationOptions());
  return (todoId: string, groupTag: string | null, before: string | null) => {
    patchListedTodo(qc, projectId, todoId, (t) => ({ ...t, groupTag }));
    return update
      .mutateAsync({ todoId, groupTag })
      .then(() => void refetchGroups(qc, projectId))
      .catch((e) => {
        patchListedTodo(qc, projectId, todoId, (t) => ({ ...t, groupTag: before }));
        failed('Failed to move the todo')(e);
        throw e;
      });
  };
}
