// The workspace root: follows the address into the workspace store, decides between the landing
// and the application, and who sees a todo's address, then draws the application shell around
// the screen the workspace names.
import { Suspense, useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';
import { useRouterState } from '@tanstack/react-router';
import { useShallow } from 'zustand/react/shallow';
import { authClient } from '../../entities/auth';
import {
  greeting,
  rememberApplication,
  showsApplication,
  todoPhase,
  useProjects,
  useTodo,
  useWorkspaceStore,
  type WorkspaceState,
} from '../../entities/workspace';
import { ClaimDialog } from '../../features/claim';
import { useClaimStore, useViewStore } from '../../entities/projects';
import { AgentDialog } from '../../features/agents';
import { FpsOverlay, SettingsDialog } from '../../features/settings';
import { NewTodoPage } from '../../features/new-todo';
import { Composer } from '../../features/composer';
import { DownloadsOverview } from '../../features/downloads';
import { BrandWorkspace } from '../../features/brand';
import { RegistryPage } from '../../features/registry';
import { AccountPageHost, isAccountPage } from '../../features/billing';
import { AppLayout, usePhoneScreen } from '../../features/layout';
import { FloatingWindows } from '../../features/windows';
import { isFloatingLayout, useUiStore } from '../../entities/board';
import { useLayoutStore } from '../../entities/layout';
import { AgentSurfaces } from '../../features/capabilities';
import { ToolOpWindow } from '../../features/tools';
import { Skeleton } from '../MainLayout';
import { Landing } from './Landing';
import { DevicesView } from '../../features/devices';
import { useWindowContents } from './windowContents';
import { TodoPage } from './lazyTodoPage';

const TODO_PATH = /^\/t\/[^/]+\/?$/;

// The shell's main area. The board, the todo page, the registry, the brand workspace and the
// account pages arrive with their own modules; until then their place stays empty.
// `claimPreview`: the todo belongs to the shared project being claimed, which the user may only
// look at until it is theirs. `todoKnown`: the todo's phase is decided as the user's own.
function mainContent(ws: WorkspaceState, claiming: boolean, greetingText: string, phone: boolean, projectId: string | null, claimPreview = false, todoKnown = true): ReactNode {
  if (ws.activePage === 'downloads') return <DownloadsOverview />;
  if (ws.activePage === 'brand') return <BrandWorkspace projectId={projectId} page />;
  if (ws.activePage === 'registry' && !claiming) return <RegistryPage />;
  if (ws.activePage === 'new' && !claiming) {
    return (
      <NewTodoPage greeting={greetingText}>
        {projectId && <Composer variant="cta" projectId={projectId} viewId={ws.activeViewId || null} autoFocus />}
      </NewTodoPage>
    );
  }
  if (ws.activeTodoId && ws.activePage === null && !phone) {
    // Until the todo is known to be the user's, its page is not drawn as theirs: a guest's
    // shared todo would otherwise be subscribed to and asked for the viewer's settings.
    if (!todoKnown) return <div className="todo-page" aria-busy="true" />;
    return (
      <Suspense fallback={<div className="todo-page" aria-busy="true" />}>
        <TodoPage
          key={ws.activeTodoId}
          viewId={ws.activeViewId || 'default'}
          todoId={ws.activeTodoId}
          onBack={() => useWorkspaceStore.getState().closeTodo()}
          readOnly={claimPreview}
          claimable={claimPreview}
        />
      </Suspense>
    );
  }
  if (isAccountPage(ws.activePage)) return <AccountPageHost page={ws.activePage} />;
  return null;
}

export function Workspace({ forceShell = false, children }: { forceShell?: boolean; children?: ReactNode }) {
  const pathname = useRouterState({ select: (s) => s.location.pathname });
  const syncPath = useWorkspaceStore((s) => s.syncPath);
  useLayoutEffect(() => syncPath(pathname || '/'), [pathname, syncPath]);
  const ws = useWorkspaceStore(
    useShallow((s): WorkspaceState => ({
      activeTodoId: s.activeTodoId,
      activeViewId: s.activeViewId,
      activePage: s.activePage,
      brandScopedViewId: s.brandScopedViewId,
      onBoardRoute: s.onBoardRoute,
      hasSyncedPath: s.hasSyncedPath,
    })),
  );

  const phone = usePhoneScreen();
  useWindowContents();
  const floating = isFloatingLayout(useUiStore((s) => s.layoutMode));
  const sidebarOpen = useLayoutStore((s) => s.sidebarOpen);
  const session = authClient().useSession();
  const user = session.data?.user as { name?: string | null; isAnonymous?: boolean | null } | undefined;
  const registered = !!user && !user.isAnonymous;
  const claim = useClaimStore((s) => s.claim);
  const viewProjectId = useViewStore((s) => s.projectId);

  const todoPath = TODO_PATH.test(pathname) && !!ws.activeTodoId;
  const todo = useTodo(todoPath ? ws.activeTodoId : null);
  const projects = useProjects(todoPath && !!user);
  const decided = todoPhase({
    todoPath,
    claimSeedId: claim?.seedProjectId ?? null,
    currentViewId: ws.activeViewId || null,
    // A todo that failed stays failed while it is asked again: its page, drawn for the failure,
    // asks once more as it mounts, and reading that as loading would take the page away again,
    // and again, for as long as the address stands.
    todo: { loading: todo.isPending && todo.fetchStatus !== 'idle' && todo.errorUpdatedAt === 0, failed: todo.isError || (!todo.data && todo.errorUpdatedAt > 0), projectId: todo.data?.projectId ?? null },
    sessionLoading: session.isPending,
    signedIn: !!user,
    projects: { loading: projects.isPending && projects.fetchStatus !== 'idle', ids: (projects.data ?? []).map((p) => p.id) },
  });
  const shellShown = useRef(false);
  const shell = decided.phase === 'shell' || (decided.phase === 'resolving' && shellShown.current);
  if (shell) shellShown.current = true;

  // The todo's own project becomes the view it is shown over.
  useEffect(() => {
    if (decided.viewId && decided.viewId !== useWorkspaceStore.getState().activeViewId) {
      useWorkspaceStore.setState({ activeViewId: decided.viewId });
    }
  }, [decided.viewId]);

  const ready = ws.hasSyncedPath && !session.isPending;
  const app = showsApplication({ registered, forceShell: forceShell || pathname === '/shell', workspace: ws });
  useEffect(() => {
    if (ready) rememberApplication(app);
  }, [ready, app]);

  if (!ready) return <Skeleton />;
  if (!app) return <Landing />;
  if (decided.phase === 'guest' && ws.activeTodoId) {
    // The todo page alone, read-only, in the todo's project.
    return (
      <main className="guest-todo" aria-label="Todo">
        <Suspense fallback={<div className="todo-page" aria-busy="true" />}>
          <TodoPage key={ws.activeTodoId} viewId={todo.data?.projectId ?? 'default'} todoId={ws.activeTodoId} readOnly />
        </Suspense>
      </main>
    );
  }
  if (!shell) return <Skeleton />;
  const claimPreview = !!claim && !!todo.data && todo.data.projectId === claim.seedProjectId;
  return (
    <>
      <AppLayout
        viewId={ws.activeViewId || decided.viewId || null}
        todoId={ws.activeTodoId}
        page={ws.activePage}
        todoInMain={Boolean(ws.activeTodoId) && !phone}
        claiming={!!claim}
        floating={floating}
        phone={phone}
      >
        {mainContent(ws, !!claim, greeting(user), phone, viewProjectId ?? null, claimPreview, decided.phase === 'shell')}
      </AppLayout>
      <ClaimDialog />
      <AgentDialog todoId={ws.activeTodoId} projectId={viewProjectId} />
      <SettingsDialog />
      <DevicesView />
      <FpsOverlay />
      <FloatingWindows floatingLayout={floating} layoutKey={`${floating}|${sidebarOpen}`} />
      {phone && ws.activeTodoId && ws.activePage === null && decided.phase === 'shell' ? (
        // On a phone the todo opens over the board, as a screen of its own in its narrow layout.
        <div className="todo-overlay" role="dialog" aria-modal="true" aria-label="Todo">
          <Suspense fallback={<div className="todo-page" aria-busy="true" />}>
            <TodoPage
              key={ws.activeTodoId}
              viewId={ws.activeViewId || decided.viewId || 'default'}
              todoId={ws.activeTodoId}
              onBack={() => useWorkspaceStore.getState().closeTodo()}
              readOnly={claimPreview}
              claimable={claimPreview}
            />
          </Suspense>
        </div>
      ) : null}
      <AgentSurfaces todoId={ws.activePage === null ? ws.activeTodoId : null} />
      <ToolOpWindow />
      {children}
    </>
  );
}
