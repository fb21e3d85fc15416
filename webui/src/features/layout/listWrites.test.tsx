// What a write into the project's list draws again on the board page and in the sidebar: a drop on
// the board (the row's group) or a status push (the row's status) concerns one todo, and the parts
// that show nothing of it are not drawn again.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { createMemoryHistory, createRootRoute, createRoute, createRouter, RouterProvider } from '@tanstack/react-router';
import { fake, type FakeUser } from '../../testing/fakeAuthClient';
import { queryClient as appQueryClient } from '../../lib/api/queryClient';
import { renderCounter } from '../../testing/renderCounter';
import { stubRpc } from '../../testing/fakeRpc';
import type { Todo, TodoRow } from '../../lib/api/router';
import { patchListedTodo } from '../../lib/api/todoLists';
import { dispatchMessage } from '../../lib/realtime/dispatch';
import { setUserRecord } from '../../entities/auth';
import { useViewStore } from '../../entities/projects';
import { useLayoutStore } from '../../entities/layout';
import { useUiStore } from '../../entities/board';
import { AppLayout } from './AppLayout';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const me = { id: 'u1', email: 'ada@example.com', isAnonymous: false } as FakeUser;
let n = 0;
const todo = (groupTag: string): Todo => ({
  id: `0a1b2c3d-4e5f-4a6b-9c8d-${String(++n).padStart(12, '0')}`,
  projectId: P,
  content: `Todo ${n}`,
  status: 'TODO',
  groupTag,
  createdAt: 0,
  lastActivityAt: n,
  creatorId: me.id,
});

// Drawn again on such a write, each is work the write did not need.
const BESIDE_THE_TODO = ['BoardPage', 'PromptDock', 'Composer', 'CorvaneDock', 'ProjectActions', 'ProjectSearch', 'ViewSwitch', 'FilterChips', 'Sidebar', 'NotificationBell', 'UserMenu'];
const idOf = (props: unknown) => (props as { todo: Todo }).todo.id;

async function open(floating: boolean, todos: Todo[]) {
  stubRpc({
    'project.list': () => [{ id: P, name: 'Launch plan', ownerId: me.id, status: 'ACTIVE', createdAt: 0 }],
    'todo.list': () => ({ items: todos, nextCursor: null }),
    'project.members': () => [{ userId: me.id, name: 'Ada', role: 'owner' }],
    'project.groups': () => [
      { slug: 'res', name: 'Research', archived: false, order: 0 },
      { slug: 'web', name: 'Website', archived: false, order: 1 },
    ],
    'agentSettings.list': () => [],
    'project.surfaces': () => [],
    'wait.list': () => [],
    'device.list': () => [],
  });
  const counter = renderCounter();
  const root = createRootRoute({
    component: () => <AppLayout viewId={P} todoId={null} page={null} todoInMain={false} claiming={false} floating={floating} phone={false} />,
  });
  // The application's own client: the service's pushes write into it.
  const queryClient = appQueryClient();
  queryClient.clear();
  queryClient.setDefaultOptions({ queries: { ...queryClient.getDefaultOptions().queries, retry: false } });
  const history = createMemoryHistory({ initialEntries: ['/'] });
  const router = createRouter({ routeTree: root.addChildren([createRoute({ getParentRoute: () => root, path: '/' })]), history, context: { queryClient } });
  await router.load();
  render(<QueryClientProvider client={queryClient}>{counter.wrap(<RouterProvider router={router} />)}</QueryClientProvider>);
  await screen.findByRole('region', { name: 'Board' }).then((board) => within(board).findByRole('region', { name: 'Website' }));
  await waitFor(() => expect(queryClient.isFetching()).toBe(0));
  return { counter, queryClient };
}

const cardOf = (name: string) => within(screen.getByRole('region', { name: 'Board' })).getByRole('region', { name });

beforeEach(() => {
  fake.reset();
  fake.setSession(me);
  localStorage.clear();
  setUserRecord({ user: { id: me.id, email: me.email, name: 'Ada' }, settings: {} });
  useViewStore.setState({ projectId: P, status: 'ready' });
  useLayoutStore.setState({ sidebarOpen: true, searchOpen: false, searchText: '' });
  useUiStore.setState({ boardStatus: 'all', boardViewMode: 'board' });
});
afterEach(cleanup);

// Each write with what shows it: the row in its new group, the row's new status. The service's
// push also asks for the project's groups again (their counts), which the page's docks show
// nothing of either.
const showsReady = (t: Todo) => expect(cardOf('Website').querySelector(`[data-todo-id="${t.id}"]`)?.getAttribute('data-status')).toBe('READY');
const WRITES = {
  'a drop into another group': {
    write: (qc: QueryClient, t: Todo) => patchListedTodo(qc, P, t.id, (r: TodoRow): TodoRow => ({ ...r, groupTag: 'res' })),
    shown: (t: Todo) => within(cardOf('Research')).getByRole('link', { name: t.content }),
  },
  'a status push': {
    write: (qc: QueryClient, t: Todo) => patchListedTodo(qc, P, t.id, (r: TodoRow): TodoRow => ({ ...r, status: 'READY' })),
    shown: showsReady,
  },
  'a status push from the service': {
    write: (_: QueryClient, t: Todo) => dispatchMessage({ type: 'project:status', payload: { todoId: t.id, projectId: P, status: 'READY', groupTag: t.groupTag } }),
    shown: showsReady,
  },
};

describe('a write into the list for one todo', () => {
  it.each(
    (Object.keys(WRITES) as (keyof typeof WRITES)[]).flatMap((write) => [
      [write, 'sidebar', false] as const,
      [write, 'floating', true] as const,
    ]),
  )('%s, in the %s layout, draws again the board and the todo’s own rows only', async (name, _layout, floating) => {
    const { write, shown } = WRITES[name];
    const todos = Array.from({ length: 30 }, (_, i) => todo(i % 2 ? 'res' : 'web'));
    const { counter, queryClient } = await open(floating, todos);
    if (!floating) expect(counter.props('TodoRow').length).toBeGreaterThanOrEqual(todos.length);
    const target = todos[2]!;
    counter.reset();
    act(() => write(queryClient, target));
    await waitFor(() => shown(target));
    // What the write asked for again has come too.
    await waitFor(() => expect(queryClient.isFetching()).toBe(0));
    expect(counter.props('TodoCardRow').map(idOf)).toEqual([target.id]);
    if (!floating) expect(counter.props('TodoRow').map(idOf)).toEqual([target.id]);
    // The sidebar's groups that hold the todo, before and after the write, and none of the others.
    const groupsOf = (props: unknown) => (props as { group: { label: string | null } }).group.label;
    if (!floating) expect(counter.props('ListedGroup').map(groupsOf).sort()).toEqual(name !== 'a drop into another group' ? ['Website'] : ['Research', 'Website']);
    // The counters follow the list, and the header's filter menu its counts, which a drop keeps.
    expect(counter.counts().get('ActivityCounters')).toBe(1);
    const beside = name !== 'a drop into another group' ? BESIDE_THE_TODO : [...BESIDE_THE_TODO, 'FilterMenu'];
    expect(beside.filter((part) => counter.counts().has(part))).toEqual([]);
  });
});
