// Whether the board's first display should make the onboarding todo: the user has no todo in any
// project, and the document is neither done nor linked to a todo. Unknown counts as "no": a
// project list or document still loading never creates one.
import type { OnboardingDocument, Project } from '../../../lib/api/router';

export interface FirstDisplay {
  userId: string | null;
  projectId: string | null;
  projects: readonly Project[] | undefined;
  // The todos the board has loaded for its project; undefined while loading.
  boardTodoCount: number | undefined;
  document: OnboardingDocument | undefined;
}

export function wantsOnboardingTodo(d: FirstDisplay): boolean {
  if (!d.userId || !d.projectId || !d.projects || !d.document || d.boardTodoCount === undefined) return false;
  if (d.document.completed || d.document.todoId) return false;
  if (d.boardTodoCount > 0) return false;
  return d.projects.every((p) => typeof p.todoCount === 'number' && p.todoCount === 0);
}
