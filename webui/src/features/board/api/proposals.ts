import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { patchListedTodo } from '../../../lib/api/todoLists';

// Starting (one at a time) or dismissing an agent's proposal.
export function useProposals(projectId: string, agentSettingsId: string | null) {
  const qc = useQueryClient();
  const onError = (e: unknown) => showError('Error', errorText(e));
  const refresh = () => qc.invalidateQueries({ queryKey: trpc.todo.list.infiniteQueryKey({ projectId }) });
  const start = useMutation(trpc.todo.updateAndStart.mutationOptions({ onError, onSettled: refresh }));
  const dismiss = useMutation(
    trpc.todo.updateStatus.mutationOptions({
      onMutate: ({ todoId }) => patchListedTodo(qc, projectId, todoId, (t) => ({ ...t, status: 'DISMISSED' })),
      onError,
      onSettled: refresh,
    }),
  );
  return {
    start: (todoId: string) => {
      if (!start.isPending) start.mutate({ todoId, agentSettings: agentSettingsId });
    },
    starting: start.isPending ? start.variables?.todoId : undefined,
    dismiss: (todoId: string) => dismiss.mutate({ todoId, status: 'DISMISSED' }),
  };
}
