// "Show setup again": the set-up runs once more in a project, its business context and brand
// voice kept. A set-up todo that is still open is shown instead of making another, unless the
// set-up starts fresh (its business context was just deleted): then a new one is made.
import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { todoQuery } from '../../todos';
import { onboardingQuery } from './onboarding';
import { createOnboardingTodo } from './onboardingTodo';

const FINISHED = new Set(['DONE', 'ARCHIVED', 'DISMISSED', 'DELETED', 'CANCELLED', 'CANCELLED_CHECKED']);

async function openSetupTodo(qc: QueryClient, projectId: string): Promise<string> {
  const document = await qc.fetchQuery({ ...onboardingQuery(), staleTime: 0 });
  if (document.todoId && !document.completed) {
    const linked = await qc.fetchQuery({ ...todoQuery(document.todoId), retry: false }).catch(() => null);
    if (linked && linked.projectId === projectId && !FINISHED.has(linked.status)) return linked.id;
  }
  const todo = await createOnboardingTodo(qc, projectId);
  return todo.id;
}

export function useShowSetupAgain(onShown: (todoId: string) => void) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: async ({ projectId, fresh = false }: { projectId: string; fresh?: boolean }) =>
      fresh ? (await createOnboardingTodo(qc, projectId)).id : openSetupTodo(qc, projectId),
    onSuccess: onShown,
    onError: (e) => showError('Error', `The setup could not be shown again: ${errorText(e)}`),
  });
}
