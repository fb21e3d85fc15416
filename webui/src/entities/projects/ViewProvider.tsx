// Loads the project the address names and, once loaded, keeps this page subscribed to its realtime
// messages (the realtime layer makes the subscription on every confirmation of its socket).
import { useEffect, type ReactNode } from 'react';
import { useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useRouter } from '@tanstack/react-router';
import { createLogger } from '../../lib/logger';
import { subscribeProject } from '../../lib/realtime';
import type { Project } from '../../lib/api/router';
import { currentUser, useAppUser } from '../auth';
import { useTodo, todoListQuery } from '../todos';
import { projectListQuery } from './api/projectList';
import { projectMembersQuery } from './api/projectMembers';
import { projectGroupsQuery } from './api/projectGroups';
import { defaultProjectId, dropsProject, fallbackPath } from './resolveView';
import { isServerError } from './serverRetry';
import { showError } from '../../components/ui/toast';
import { withServerRetry } from './serverRetry';
import { useViewStore } from './viewStore';

const log = createLogger('view');

// The address's part: a view id ("default" or a project id) or, on "/t/" addresses, the todo;
// there `viewId` is the view the page showed before (the project offered for a claim, say).
export interface ViewAddress {
  viewId: string | null;
  todoId: string | null;
  onTodoPath: boolean;
}

// The board's data: its first page of todos, its members and its groups; the cache's own retries
// are off because the view provider's rule applies.
export function loadProject(qc: QueryClient, projectId: string) {
  return Promise.all([
    qc.ensureInfiniteQueryData({ ...todoListQuery(projectId), retry: false }),
    qc.ensureQueryData({ ...projectMembersQuery(projectId), retry: false }),
    qc.ensureQueryData({ ...projectGroupsQuery(projectId), retry: false }),
  ]);
}

// A todo's address shows its project only to whom may see it: one of the user's projects, or
// the view the page already shows. Someone else's todo shared by link is read on its own, and
// its project is never asked for.
function shownProjectOf(todoProjectId: string | null, currentViewId: string | null, projects: readonly Project[] | undefined): string | null {
  if (!todoProjectId) return null;
  return todoProjectId === currentViewId || projects?.some((p) => p.id === todoProjectId) ? todoProjectId : null;
}

export function ViewProvider({ address, children }: { address: ViewAddress; children?: ReactNode }) {
  const qc = useQueryClient();
  const router = useRouter();
  const appUser = useAppUser();
  const projects = useQuery(projectListQuery());
  const todo = useTodo(address.onTodoPath ? address.todoId : null);
  const explicit = address.viewId && address.viewId !== 'default' ? address.viewId : null;
  const projectId = address.onTodoPath ? shownProjectOf(todo.data?.projectId ?? null, address.viewId, projects.data) : (explicit ?? defaultProjectId(projects.data, appUser));
  const setView = useViewStore((s) => s.set);
  const attempt = useViewStore((s) => s.attempt);

  useEffect(() => {
    if (!projectId) {
      setView(null, 'idle');
      return;
    }
    let gone = false;
    let release: (() => void) | null = null;
    setView(projectId, 'loading');
    withServerRetry(() => loadProject(qc, projectId)).then(
      () => {
        if (gone) return;
        setView(projectId, 'ready');
        release = subscribeProject(projectId);
      },
      async (e: unknown) => {
        if (gone) return;
        log.error('Failed to load project:', e);
        if (address.onTodoPath || !dropsProject(e)) {
          setView(projectId, 'failed', e);
          return;
        }
        const list = await qc.ensureQueryData(projectListQuery()).catch((): Project[] => []);
        if (gone) return;
        const to = fallbackPath(list, projectId, currentUser());
        // A service that keeps failing is no reason to take away the one project left: the board
        // says it did not load and offers a retry, rather than "No projects yet".
        if (to === '/' && isServerError(e)) {
          setView(projectId, 'failed', e);
          return;
        }
        qc.setQueryData<Project[]>(projectListQuery().queryKey, (old) => old?.filter((p) => p.id !== projectId));
        // Being moved elsewhere must not look like a choice the user made.
        const name = list.find((p) => p.id === projectId)?.name;
        const instead = list.find((p) => `/${p.id}` === to)?.name;
        const title = name ? `“${name}” could not be opened` : 'This project could not be opened';
        const why = isServerError(e) ? 'The service kept failing to load it.' : 'It no longer exists, or you no longer have access to it.';
        // A project the service failed to load still exists: the user may ask for it again.
        const again = isServerError(e)
          ? {
              label: 'Try again',
              onAction: () => {
                void qc.invalidateQueries({ queryKey: projectListQuery().queryKey });
                void router.navigate({ to: '/$viewId', params: { viewId: projectId } });
              },
            }
          : undefined;
        showError(title, instead ? `${why} Showing “${instead}” instead.` : why, again);
        void (to === '/' ? router.navigate({ to: '/' }) : router.navigate({ to: '/$viewId', params: { viewId: to.slice(1) } }));
      },
    );
    return () => {
      gone = true;
      release?.();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a project is loaded once per visit and attempt; the list and the router are read as they are then
  }, [projectId, attempt]);

  return <>{children}</>;
}
