// Which agent works on a todo: shown at once in the cached todo, saved on the todo.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { TodoDetail } from '../../../lib/api/router';
import { todoQuery } from '../../todos';
import { optimistic } from './optimistic';

export function useUpdateTodoAgent() {
  const qc = useQueryClient();
  return useMutation(
    trpc.todo.updateAgentMapping.mutationOptions({
      onMutate: ({ todoId, agentSettingsId }) =>
        optimistic<TodoDetail>(qc, todoQuery(todoId).queryKey, 'Failed to update agent').apply((old) => old && { ...old, agentSettingsId }),
      onError: (e, { todoId }, context) => optimistic<TodoDetail>(qc, todoQuery(todoId).queryKey, 'Failed to update agent').restore(e, context),
      onSettled: () => qc.invalidateQueries({ queryKey: trpc.todo.list.pathKey() }),
    }),
  );
}
