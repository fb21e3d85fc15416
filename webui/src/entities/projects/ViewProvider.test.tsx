// The view provider against the stand-in backend: the project it loads, subscribes and drops.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, screen, waitFor } from '@testing-library/react';
import { createRootRoute, createRoute, Outlet, useParams, useRouterState } from '@tanstack/react-router';
import { installFakeNative } from '../../testing/fakeNative';
import { renderRoute } from '../../testing/render';
import { startStandInProcess } from '../../testing/standinProcess';
import type { StandIn } from '../../testing/standin';
import { setApiBase } from '../../lib/api/settings';
import { storeBearerToken } from '../../lib/api/bearer';
import { setUserRecord } from '../auth';
import { todoQuery } from '../todos';
import { projectListQuery } from './api/projectList';
import { ViewProvider } from './ViewProvider';
import { useViewStore } from './viewStore';

let standIn: StandIn;
let seed: { users: { id: string }[]; projects: { launch: string; personal: string; starter: string }; sharedTodo: { todoId: string; projectId: string } };

// The realtime layer's own tests cover the subscription over the socket; here it is who asks.
const subscriptions = vi.hoisted(() => ({ held: new Map<string, number>(), made: [] as string[] }));
const toasts = vi.hoisted(() => ({ shown: [] as string[] }));
vi.mock('../../components/ui/toast', () => ({ showError: (title: string, text?: string) => toasts.shown.push(`${title}: ${text ?? ''}`) }));
vi.mock('../../lib/realtime', () => ({
  subscribeProject: (projectId: string) => {
    subscriptions.made.push(projectId);
    subscriptions.held.set(projectId, (subscriptions.held.get(projectId) ?? 0) + 1);
    return () => subscriptions.held.set(projectId, subscriptions.held.get(projectId)! - 1);
  },
}));

// The view a todo's address keeps from the page before, as the workspace store does.
let lastViewId: string | null = null;

function Probe() {
  const params = useParams({ strict: false }) as { viewId?: string; todoId?: string };
  const path = useRouterState({ select: (s) => s.location.pathname });
  const { projectId, status } = useViewStore();
  const onTodoPath = path.startsWith('/t/');
  if (params.viewId) lastViewId = params.viewId;
  return (
    <>
      <ViewProvider address={{ viewId: onTodoPath ? lastViewId : (params.viewId ?? null), todoId: params.todoId ?? null, onTodoPath }} />
      <p>path {path}</p>
      <p>
        view {projectId ?? 'none'} {status}
      </p>
    </>
  );
}

const rootRoute = createRootRoute({ component: () => <Outlet /> });
const routeTree = rootRoute.addChildren([
  createRoute({ getParentRoute: () => rootRoute, path: '/', component: Probe }),
  createRoute({ getParentRoute: () => rootRoute, path: '/$viewId/', component: Probe }),
  createRoute({ getParentRoute: () => rootRoute, path: '/t/$todoId', component: Probe }),
]);

beforeAll(async () => {
  installFakeNative();
  standIn = await startStandInProcess();
  setApiBase(standIn.base);
  seed = await standIn.control('model.seed');
  storeBearerToken(await standIn.signIn('newcomer@quellmoth.test'));
  setUserRecord({ user: { id: seed.users[0]!.id, lastProjectId: seed.projects.launch } });
});
afterAll(async () => standIn?.close());
afterEach(() => {
  cleanup();
  lastViewId = null;
  useViewStore.setState({ projectId: null, status: 'idle' });
});
beforeEach(async () => {
  subscriptions.made.length = 0;
  await standIn.control('web.reset');
  await standIn.control('model.clearFaults');
});

describe('the view provider', () => {
  it('loads the default project, then holds its subscription until the view moves on', async () => {
    const { router } = await renderRoute('/', { routeTree });
    await screen.findByText(`view ${seed.projects.launch} ready`);
    expect(subscriptions.made).toEqual([seed.projects.launch]);
    await router.navigate({ to: '/$viewId', params: { viewId: seed.projects.personal } });
    await screen.findByText(`view ${seed.projects.personal} ready`);
    expect(subscriptions.held.get(seed.projects.launch)).toBe(0);
    expect(subscriptions.held.get(seed.projects.personal)).toBe(1);
  });

  it("takes a /t/ address's project from its todo", async () => {
    const dump = await standIn.control<{ todos: { id: string; projectId: string }[] }>('model.dump');
    const todo = dump.todos.find((t) => t.projectId === seed.projects.personal)!;
    await renderRoute(`/t/${todo.id}`, { routeTree });
    await screen.findByText(`view ${seed.projects.personal} ready`);
  });

  it("asks nothing of the project of someone else's todo shared by link, and logs no error for it", async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    try {
      const { queryClient } = await renderRoute(`/t/${seed.sharedTodo.todoId}`, { routeTree });
      await waitFor(() => {
        expect(queryClient.getQueryData(todoQuery(seed.sharedTodo.todoId).queryKey)).toBeTruthy();
        expect(queryClient.getQueryData(projectListQuery().queryKey)).toBeTruthy();
      });
      // Whatever the effects start once both have arrived has been asked by then.
      await act(async () => new Promise((r) => setTimeout(r, 50)));
      expect(screen.getByText('view none idle')).toBeTruthy();
      const { calls } = await standIn.control<{ calls: { path: string; input?: { projectId?: string }; error?: string }[] }>('web.calls');
      expect(calls.filter((c) => c.input?.projectId === seed.sharedTodo.projectId).map((c) => c.path)).toEqual([]);
      expect(calls.filter((c) => c.error)).toEqual([]);
      expect(errors).not.toHaveBeenCalled();
    } finally {
      errors.mockRestore();
    }
  });

  it('shows the todo of a project offered for a claim over the view the page came from', async () => {
    const dump = await standIn.control<{ todos: { id: string; projectId: string }[] }>('model.dump');
    const todo = dump.todos.find((t) => t.projectId === seed.projects.starter)!;
    const { router } = await renderRoute(`/${seed.projects.starter}/`, { routeTree });
    await screen.findByText(`view ${seed.projects.starter} ready`);
    await router.navigate({ to: '/t/$todoId', params: { todoId: todo.id } });
    await screen.findByText(`path /t/${todo.id}`);
    await screen.findByText(`view ${seed.projects.starter} ready`);
    expect(subscriptions.held.get(seed.projects.starter)).toBe(1);
  });

  it.each([
    ['FORBIDDEN', 'Unauthorized to view project', 'It no longer exists, or you no longer have access to it.'],
    ['NOT_FOUND', 'Project not found', 'It no longer exists, or you no longer have access to it.'],
    ['INTERNAL_SERVER_ERROR', 'boom', 'The service kept failing to load it.'],
  ])('a %s drops the project, shows the last other one and says so', async (code, message, why) => {
    toasts.shown.length = 0;
    // A server error stays through all four tries; the others are not tried again.
    const times = code === 'INTERNAL_SERVER_ERROR' ? 4 : 1;
    await standIn.control('model.fail', { path: 'project.members', match: { projectId: seed.projects.personal }, code, message, times });
    vi.useFakeTimers({ toFake: ['setTimeout'], shouldAdvanceTime: true, advanceTimeDelta: 200 });
    try {
      const { queryClient } = await renderRoute(`/${seed.projects.personal}/`, { routeTree });
      await screen.findByText(new RegExp(`^path /${seed.projects.launch}/?$`), {}, { timeout: 20_000 });
      const list = queryClient.getQueryData<{ id: string }[]>([['project', 'list'], { input: {}, type: 'query' }]);
      expect(list?.map((p) => p.id)).toEqual([seed.projects.launch]);
      expect(subscriptions.made).not.toContain(seed.projects.personal);
      const names = (await standIn.control<{ projects: { id: string; name: string }[] }>('model.dump')).projects;
      const name = (id: string) => names.find((p) => p.id === id)!.name;
      expect(toasts.shown).toEqual([`“${name(seed.projects.personal)}” could not be opened: ${why} Showing “${name(seed.projects.launch)}” instead.`]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('tries a server error again and shows the project when a later try works', async () => {
    await standIn.control('model.fail', { path: 'project.groups', match: { projectId: seed.projects.personal }, code: 'INTERNAL_SERVER_ERROR', times: 2 });
    vi.useFakeTimers({ toFake: ['setTimeout'], shouldAdvanceTime: true, advanceTimeDelta: 200 });
    try {
      await renderRoute(`/${seed.projects.personal}/`, { routeTree });
      await screen.findByText(`view ${seed.projects.personal} ready`, {}, { timeout: 20_000 });
      expect(screen.getByText(new RegExp(`^path /${seed.projects.personal}/?$`))).toBeTruthy();
      const { calls } = await standIn.control<{ calls: { path: string; input: { projectId?: string } }[] }>('web.calls');
      expect(calls.filter((c) => c.path === 'project.groups' && c.input.projectId === seed.projects.personal)).toHaveLength(3);
    } finally {
      vi.useRealTimers();
    }
  });
});
