// A suggestion chip the user picked becomes a todo of its own: a new todo in the same project,
// for the same agent, with the chip's title (and its body, after a blank line) as the request,
// started at once and opened.
import { useMutation } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { createLogger } from '../../../lib/logger';
import { showError } from '../../../components/ui/toast';
import type { Chip } from '../../../entities/surfaces';
import { appNavigate } from '../../../entities/workspace';

const log = createLogger('todo-page');

export function chipRequest(chip: Chip): string {
  const body = chip.body?.trim();
  return body ? `${chip.title}\n\n${body}` : chip.title;
}

export function useStartChip(projectId: string | null, agentSettingsId: string | null, viewId: string) {
  const create = useMutation(trpc.project.createTodo.mutationOptions());
  const start = async (chip: Chip) => {
    if (!projectId || create.isPending) return;
    try {
      const todo = await create.mutateAsync({ projectId, todoId: crypto.randomUUID(), content: chipRequest(chip), agentSettings: agentSettingsId, scheduledTimestamp: 0 });
      if (!todo?.id) throw new Error('Failed to create todo');
      appNavigate(viewId ? `/${viewId}/${todo.id}` : `/t/${todo.id}`);
    } catch (e) {
      log.error('Failed to create todo', e);
      showError('Failed to create todo', errorText(e));
    }
  };
  return { start, starting: create.isPending };
}
