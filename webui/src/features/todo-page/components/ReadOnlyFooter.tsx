// In place of the composer on a todo the viewer cannot write to.
import { useMutation } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { authClient, openSignInDialog } from '../../auth';
import { useClaimStore } from '../../claim';
import { useWorkspaceStore } from '../../workspace';
import { forkContent } from '../../chat';

const FORK_FOCUS = 'Continue this conversation.';

export function ReadOnlyFooter({ todoId, claimable }: { todoId: string; claimable: boolean }) {
  const session = authClient().useSession();
  const user = session.data?.user as { isAnonymous?: boolean | null } | undefined;
  const create = useMutation(trpc.project.createTodo.mutationOptions());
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
  const fork = async () => {
    const projectId = useWorkspaceStore.getState().activeViewId;
    if (!projectId) return;
    const newTodoId = crypto.randomUUID();
    try {
      await create.mutateAsync({ projectId, todoId: newTodoId, content: forkContent(todoId, 0, FORK_FOCUS) });
      window.location.assign(`/${projectId}/${newTodoId}`);
    } catch (e) {
      showError('Fork failed', e instanceof Error ? e.message : String(e));
    }
  };
  return (
    <footer className="todo-readonly" role="contentinfo" aria-label="Read-only">
      <span>Read-only shared view.</span>
      {user && !user.isAnonymous ? (
        <button type="button" className="panel-button panel-button-primary" disabled={create.isPending} onClick={() => void fork()}>
          {create.isPending ? 'Forking…' : 'Fork into my workspace'}
        </button>
      ) : (
        <button type="button" className="panel-button" onClick={() => openSignInDialog()}>
          Sign in to start your own chat.
        </button>
      )}
    </footer>
  );
}
