// In place of the composer on a todo the viewer cannot write to: a claimable project's preview,
// or a todo shared by link, which a signed-in user forks into a project of their own.
import { useQuery } from '@tanstack/react-query';
import type { AgentSettings, AppUser, Project } from '../../../lib/api/router';
import { showError } from '../../../components/ui/toast';
import { agentSettingsListQuery } from '../../../entities/agents';
import { authClient, currentUser, openSignInDialog } from '../../../entities/auth';
import { useForkTodo } from '../../chat';
import { defaultProjectId, projectListQuery, useClaimStore } from '../../../entities/projects';
import { appNavigate, useWorkspaceStore } from '../../../entities/workspace';

const FORK_FOCUS = 'Continue this conversation.';

// The user's current project (the view they came from, else their last or first project) and
// the agent they use there.
export function forkTarget(
  currentViewId: string | null,
  projects: readonly Project[] | undefined,
  user: AppUser | null,
  agents: readonly AgentSettings[] | undefined,
): { projectId: string; agentSettingsId: string | null } | null {
  const current = currentViewId && projects?.some((p) => p.id === currentViewId) ? currentViewId : defaultProjectId(projects, user);
  if (!current) return null;
  const agent = user?.projectIdToAgentId?.[current] ?? agents?.find((a) => a.isDefault)?.id ?? agents?.[0]?.id ?? null;
  return { projectId: current, agentSettingsId: agent };
}

function ForkIntoWorkspace({ todoId }: { todoId: string }) {
  const projects = useQuery(projectListQuery());
  const agents = useQuery(agentSettingsListQuery());
  const { fork, pending } = useForkTodo();
  const run = async () => {
    const list = projects.data ?? (await projects.refetch()).data;
    const target = forkTarget(useWorkspaceStore.getState().activeViewId, list, currentUser(), agents.data);
    if (!target) {
      showError('Fork failed', 'You have no project to fork into.');
      return;
    }
    const newTodoId = await fork({ todoId, position: 0, focus: FORK_FOCUS, ...target });
    if (newTodoId) appNavigate(`/${target.projectId}/${newTodoId}`);
  };
  return (
    <button type="button" className="panel-button panel-button-primary" disabled={pending} onClick={() => void run()}>
      {pending ? 'Forking…' : 'Fork into my workspace'}
    </button>
  );
}

export function ReadOnlyFooter({ todoId, claimable }: { todoId: string; claimable: boolean }) {
  const session = authClient().useSession();
  const user = session.data?.user as { isAnonymous?: boolean | null } | undefined;
  if (claimable) {
    return (
      <footer className="todo-readonly" role="contentinfo" aria-label="Read-only">
        <span>Read-only preview.</span>
        <button type="button" className="panel-button panel-button-primary" onClick={() => useClaimStore.getState().openClaimDialog()}>
          Claim this project to make it yours.
        </button>
      </footer>
    );
  }
  // A guest session has no workspace of its own to fork into: it is asked to sign in.
  return (
    <footer className="todo-readonly" role="contentinfo" aria-label="Read-only">
      <span>Read-only shared view.</span>
      {user && !user.isAnonymous ? (
        <ForkIntoWorkspace todoId={todoId} />
      ) : (
        <button type="button" className="panel-button" onClick={() => openSignInDialog()}>
          Sign in to start your own chat.
        </button>
      )}
    </footer>
  );
}
