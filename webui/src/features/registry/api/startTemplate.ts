// Starting a template as a todo of the current project: by its id, or with the instructions the
// user edited. The new todo goes into the todo cache and the project's list, the agents are
// loaded again (a template can bring its own), and the todo opens.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { prependListedTodo } from '../../../lib/api/todoLists';
import type { StartFromTemplateInput, TodoTemplate } from '../../../lib/api/router';
import { todoQuery } from '../../../entities/todos';
import { appNavigate } from '../../../entities/workspace';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { templateAgent } from '../utils/agent';

export function startInput(projectId: string, template: TodoTemplate, edited: string | null, groupTag?: string | null): StartFromTemplateInput {
  const group = groupTag ? { groupTag } : {};
  if (edited === null || edited === (template.body ?? '')) return { projectId, specId: template.id, ...group, scheduledTimestamp: 0 };
  return { projectId, systemMessage: template.body ?? '', content: edited, agentName: templateAgent(template).name, ...group, scheduledTimestamp: 0 };
}

export function useStartTemplate() {
  const qc = useQueryClient();
  return useMutation(
    trpc.project.startFromTemplate.mutationOptions({
      onSuccess: (todo) => {
        qc.setQueryData(todoQuery(todo.id).queryKey, { ...todo, messages: [] });
        prependListedTodo(qc, todo);
        void qc.invalidateQueries({ queryKey: trpc.agentSettings.list.queryKey({}) });
        appNavigate(`/t/${todo.id}`);
      },
      onError: (e) => showError('Could not start the template', errorText(e)),
    }),
  );
}
