// The view provider against the stand-in backend: the project it loads, subscribes and drops.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen, waitFor } from '@testing-library/react';
import { createRootRoute, createRoute, Outlet, useParams, useRouterState } from '@tanstack/react-router';
import { installFakeNative } from '../../testing/fakeNative';
import { renderRoute } from '../../testing/render';
import { startStandIn, type StandIn } from '../../testing/standin';
import { setApiBase } from '../../lib/api/settings';
import { storeBearerToken } from '../../lib/api/bearer';
import { useAuthStore } from '../auth';
import { ViewProvider } from './ViewProvider';
import { useViewStore } from './viewStore';
import type { RealtimeLink } from './realtimeLink';

let standIn: StandIn;
let seed: { users: { id: string }[]; projects: { launch: string; personal: string } };

// A connection the test confirms by hand: queued work runs on `confirm`, listeners on `reconfirm`.
function fakeRealtime() {
  const queued: (() => void)[] = [];
  const listeners = new Set<() => void>();
  const link: RealtimeLink & { confirm(): void; reconfirm(): void } = {
    connect: () => Promise.resolve(),
    whenConnected: (fn) => void queued.push(fn),
    onReconnect: (fn) => {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    confirm: () => queued.splice(0).forEach((f) => f()),
    reconfirm: () => listeners.forEach((f) => f()),
  };
  return link;
}

let realtime = fakeRealtime();

function Probe() {
  const params = useParams({ strict: false }) as { viewId?: string; todoId?: string };
  const path = useRouterState({ select: (s) => s.location.pathname });
  const { projectId, status } = useViewStore();
  const onTodoPath = path.startsWith('/t/');
  return (
    <>
      <ViewProvider address={{ viewId: params.viewId ?? null, todoId: params.todoId ?? null, onTodoPath }} realtime={realtime} />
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

const subscribeCalls = async () =>
  (await standIn.control<{ calls: { path: string; input: unknown }[] }>('web.calls')).calls.filter((c) => c.path === 'project.subscribe');

beforeAll(async () => {
  installFakeNative();
  standIn = await startStandIn();
  setApiBase(standIn.base);
  seed = await standIn.control('model.seed');
  storeBearerToken(await standIn.signIn('newcomer@quellmoth.test'));
  useAuthStore.setState({ appUser: { id: seed.users[0]!.id, lastProjectId: seed.projects.launch } });
});
afterAll(async () => standIn?.close());
afterEach(() => {
  cleanup();
  useViewStore.setState({ projectId: null, status: 'idle' });
});
beforeEach(async () => {
  realtime = fakeRealtime();
  await standIn.control('web.reset');
  await standIn.control('model.clearFaults');
});

describe('the view provider', () => {
  it('loads the default project, subscribes once connected and again on every reconnection', async () => {
    await renderRoute('/', { routeTree });
    await screen.findByText(`view ${seed.projects.launch} ready`);
    expect(await subscribeCalls()).toEqual([]);
    realtime.confirm();
    await waitFor(async () => expect(await subscribeCalls()).toHaveLength(1));
    realtime.reconfirm();
    await waitFor(async () => expect(await subscribeCalls()).toHaveLength(2));
    expect((await subscribeCalls())[1]!.input).toEqual({ projectId: seed.projects.launch });
  });

  it("takes a /t/ address's project from its todo", async () => {
    const dump = await standIn.control<{ todos: { id: string; projectId: string }[] }>('model.dump');
    const todo = dump.todos.find((t) => t.projectId === seed.projects.personal)!;
    await renderRoute(`/t/${todo.id}`, { routeTree });
    await screen.findByText(`view ${seed.projects.personal} ready`);
  });

  it.each([
    ['FORBIDDEN', 'Unauthorized to view project'],
    ['NOT_FOUND', 'Project not found'],
    ['INTERNAL_SERVER_ERROR', 'boom'],
  ])('a %s drops the project and shows the last other one', async (code, message) => {
    // A server error stays through all four tries; the others are not tried again.
    const times = code === 'INTERNAL_SERVER_ERROR' ? 4 : 1;
    await standIn.control('model.fail', { path: 'project.members', code, message, times });
    vi.useFakeTimers({ toFake: ['setTimeout'], shouldAdvanceTime: true, advanceTimeDelta: 200 });
    try {
      const { queryClient } = await renderRoute(`/${seed.projects.personal}/`, { routeTree });
      await screen.findByText(new RegExp(`^path /${seed.projects.launch}/?$`), {}, { timeout: 20_000 });
      const list = queryClient.getQueryData<{ id: string }[]>([['project', 'list'], { input: {}, type: 'query' }]);
      expect(list?.map((p) => p.id)).toEqual([seed.projects.launch]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('tries a server error again and shows the project when a later try works', async () => {
    await standIn.control('model.fail', { path: 'project.groups', code: 'INTERNAL_SERVER_ERROR', times: 2 });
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
