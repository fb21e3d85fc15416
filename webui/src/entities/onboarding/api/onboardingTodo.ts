// The onboarding todo: a todo of the setup agent in the given project, linked to the user's
// onboarding document so that it is made once.
import type { QueryClient } from '@tanstack/react-query';
import { rpc, trpc } from '../../../lib/api/trpc';
import { prependListedTodo } from '../../../lib/api/todoLists';
import type { Todo } from '../../../lib/api/router';
import { agentSettingsListQuery } from '../../agents';
import { todoQuery } from '../../todos';
import { onboardingQuery } from './onboarding';

export const ONBOARDING_TEXT = 'Help me set up Quellmoth for my business.';

export async function createOnboardingTodo(qc: QueryClient, projectId: string): Promise<Todo> {
  const agents = await qc.fetchQuery(agentSettingsListQuery()).catch(() => []);
  const setup = agents.find((a) => a.isSetupAgent);
  const todo = await rpc().project.createTodo.mutate({
    projectId,
    content: ONBOARDING_TEXT,
    agentSettings: setup?.id ?? null,
    todoId: crypto.randomUUID(),
  });
  qc.setQueryData(todoQuery(todo.id).queryKey, (old) => old ?? { ...todo, messages: [] });
  prependListedTodo(qc, todo);
  void qc.invalidateQueries({ queryKey: trpc.project.list.pathKey() });
  const document = await rpc().onboarding.update.mutate({ completed: false, todoId: todo.id });
  qc.setQueryData(onboardingQuery().queryKey, document);
  return todo;
}
