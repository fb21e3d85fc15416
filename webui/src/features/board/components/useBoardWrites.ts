// What the board writes: new todos, moves, groups and their order, the emergency stop, proposals,
// surfaces, automatic grouping and stars.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import type { Todo } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { patchListedTodo } from '../../../lib/api/todoLists';
import { useCreateTodo } from '../../../entities/board';
import { useMoveTodo } from '../api/moveTodo';
import { useUpsertGroup } from '../api/upsertGroup';
import { useReorderGroups } from '../api/reorderGroups';
import { useKillSwitch } from '../api/killSwitch';
import { useProposals } from '../api/proposals';
import { useDeleteSurface } from '../api/deleteSurface';
import { useAutoGroup } from '../api/autoGroup';

export function useBoardWrites(projectId: string, viewer: { agentSettingsId: string | null; userId: string | null }) {
  const qc = useQueryClient();
  const create = useCreateTodo(projectId, viewer);
  const move = useMoveTodo(projectId);
  const upsert = useUpsertGroup(projectId);
  const reorder = useReorderGroups(projectId);
  const kill = useKillSwitch(projectId);
  const proposals = useProposals(projectId, viewer.agentSettingsId);
  const removeSurface = useDeleteSurface(projectId);
  const autoGroup = useAutoGroup(projectId, move);
  const starMutation = useMutation(trpc.todo.update.mutationOptions());
  // The star shows at once and goes back if the service refuses it.
  const star = (t: Todo, starred: boolean) => {
    patchListedTodo(qc, projectId, t.id, (x) => ({ ...x, starred }));
    starMutation.mutate({ todoId: t.id, starred }, { onError: () => patchListedTodo(qc, projectId, t.id, (x) => ({ ...x, starred: !starred })) });
  };
  return { create, move, upsert, reorder, kill, proposals, removeSurface, autoGroup, star };
}

export type BoardWrites = ReturnType<typeof useBoardWrites>;
