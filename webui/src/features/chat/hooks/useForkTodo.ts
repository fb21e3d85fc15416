// Forking a todo into a new one that runs the hand-over command, with the two extra allow rules
// that command needs; a failure shows "Fork failed" and gives null.
import { useMutation } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { useTodoSessionPermissions } from '../../../entities/agents';
import { FORK_ALLOW_RULES, forkContent } from '../logic/fork';
import { errorText } from '../../../lib/errors';

export interface ForkRequest {
  // The todo forked from, the fork point's position (0: the whole conversation) and the focus.
  todoId: string;
  position: number;
  focus: string;
  // Where the new todo goes and the agent settings it carries.
  projectId: string;
  agentSettingsId: string | null;
}

export function useForkTodo() {
  const create = useMutation(trpc.project.createTodo.mutationOptions());
  const fork = async (r: ForkRequest): Promise<string | null> => {
    const newTodoId = crypto.randomUUID();
    useTodoSessionPermissions.getState().addAllow(newTodoId, FORK_ALLOW_RULES);
    try {
      await create.mutateAsync({ projectId: r.projectId, todoId: newTodoId, content: forkContent(r.todoId, r.position, r.focus), agentSettings: r.agentSettingsId });
      return newTodoId;
    } catch (e) {
      useTodoSessionPermissions.getState().clear(newTodoId);
      showError('Fork failed', errorText(e));
      return null;
    }
  };
  return { fork, pending: create.isPending };
}
