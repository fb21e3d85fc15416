// Who sees a todo's address: the signed-in application ("shell") when the todo belongs to a project
// the user is looking at or owns, the guest view of the todo alone otherwise; "resolving" while
// that is not known yet.
export type TodoPhase = 'shell' | 'resolving' | 'guest';

export interface TodoPhaseInput {
  todoPath: boolean;
  // The shared project of a claim in progress, and the current view.
  claimSeedId: string | null;
  currentViewId: string | null;
  todo: { loading: boolean; failed: boolean; projectId: string | null };
  sessionLoading: boolean;
  signedIn: boolean;
  projects: { loading: boolean; ids: readonly string[] };
}

export interface TodoPhaseResult {
  phase: TodoPhase;
  // The project the shell shows the todo over, when the phase found one.
  viewId: string | null;
}

export function todoPhase(i: TodoPhaseInput): TodoPhaseResult {
  if (!i.todoPath) return { phase: 'shell', viewId: null };
  for (const view of [i.claimSeedId, i.currentViewId]) {
    if (!view) continue;
    if (i.todo.projectId === view) return { phase: 'shell', viewId: view };
    if (i.todo.loading) return { phase: 'resolving', viewId: null };
  }
  if (i.sessionLoading) return { phase: 'resolving', viewId: null };
  if (!i.signedIn) return { phase: 'guest', viewId: null };
  if (i.todo.failed) return { phase: 'shell', viewId: null };
  if (i.todo.loading || i.projects.loading) return { phase: 'resolving', viewId: null };
  if (i.todo.projectId && i.projects.ids.includes(i.todo.projectId)) return { phase: 'shell', viewId: i.todo.projectId };
  return { phase: 'guest', viewId: null };
}
