// The main layout's states as a user meets them, against scripted RPC answers.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createRootRoute, createRoute } from '@tanstack/react-router';
import { fake, type FakeUser } from '../../testing/fakeAuthClient';
import { renderRoute } from '../../testing/render';
import { rpcError, stubRpc, type RpcHandlers } from '../../testing/fakeRpc';
import type { Todo } from '../../lib/api/router';
import { setUserRecord } from '../../entities/auth';
import { useViewStore } from '../../entities/projects';
import { AppLayout } from './AppLayout';
import { useLayoutStore } from '../../entities/layout';
import { useUiStore } from '../../entities/board';
import { useChatWindowStore } from '../../entities/windows';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const me = { id: 'u1', email: 'ada@example.com', isAnonymous: false } as FakeUser;
const NAME = 'Ada Lovelace';
const never = () => new Promise<never>(() => undefined);
let n = 0;
const todo = (content: string, extra: Partial<Todo> = {}): Todo => ({
  id: `0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c${String(++n).padStart(2, '0')}`,
  projectId: P,
  content,
  status: 'TODO',
  createdAt: 0,
  lastActivityAt: n,
  creatorId: me.id,
  ...extra,
});

const board = (todos: Todo[]): RpcHandlers => ({
  'project.list': () => [{ id: P, name: 'Launch plan', ownerId: me.id, status: 'ACTIVE', createdAt: 0 }],
  'todo.list': () => ({ items: todos, nextCursor: null }),
  'project.members': () => [{ userId: me.id, name: NAME, role: 'owner' }],
  'project.groups': () => [
    { slug: 'res', name: 'Research', archived: false, order: 0 },
    { slug: 'web', name: 'Website', archived: false, order: 1 },
  ],
  'agentSettings.list': () => [],
});

let floating = false;
function Layout() {
  return <AppLayout viewId={P} todoId={null} page={null} todoInMain={false} claiming={false} floating={floating} phone={false} />;
}

async function open(handlers: RpcHandlers) {
  const rpc = stubRpc(handlers);
  const root = createRootRoute({ component: Layout });
  const tree = root.addChildren([createRoute({ getParentRoute: () => root, path: '/' })]);
  await renderRoute('/', { routeTree: tree });
  return rpc;
}

const sidebar = () => screen.getByRole('navigation', { name: 'Sidebar' });

beforeEach(() => {
  fake.reset();
  fake.setSession(me);
  localStorage.clear();
  setUserRecord({ user: { id: me.id, email: me.email, name: NAME }, settings: {} });
  useViewStore.setState({ projectId: P, status: 'ready' });
  useLayoutStore.setState({ sidebarOpen: true, searchOpen: false, searchText: '' });
  useUiStore.setState({ boardStatus: 'all', boardViewMode: 'board' });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  floating = false;
});

describe('the account controls', () => {
  it.each([
    ['sidebar', false],
    ['floating', true],
  ])('the %s layout offers every account page and the plan the subscription says', async (_, isFloating) => {
    floating = isFloating;
    await open({ ...board([]), 'billing.getSubscription': () => ({ tier: 'ultra', status: 'active', interval: 'month' }) });
    if (!isFloating) expect(await within(sidebar()).findByText('Ultra')).toBeTruthy();
    await userEvent.click(await screen.findByRole('button', { name: 'Account' }));
    const menu = await screen.findByRole('menu');
    expect(within(menu).getAllByRole('menuitem').map((i) => [i.textContent, i.getAttribute('href')])).toEqual([
      ['Plan', '/plan'],
      ['Billing', '/billing'],
      ['Usage', '/usage'],
      ['Team', '/team'],
      ['Coupon', '/coupon'],
    ]);
  });
});

describe('the main layout', () => {
  it('shows the loading state, then the error with a retry that loads the list', async () => {
    let fail = true;
    await open({ ...board([todo('Write the plan')]), 'todo.list': () => (fail ? Promise.reject(rpcError('INTERNAL_SERVER_ERROR', 500, 'boom')) : { items: [todo('Write the plan')], nextCursor: null }) });
    expect(within(sidebar()).getByLabelText('Loading todos').getAttribute('aria-busy')).toBe('true');
    await within(sidebar()).findByText('Could not load the todos.');
    fail = false;
    await userEvent.click(within(sidebar()).getByRole('button', { name: 'Retry' }));
    await within(sidebar()).findByText('Write the plan');
  });

  it('says so when the project has no todos, and has no view switch for few todos', async () => {
    await open(board([]));
    await within(sidebar()).findByText('No todos in this project yet.');
    await screen.findByRole('heading', { name: 'Launch plan' });
    expect(screen.queryByRole('group', { name: 'Board view' })).toBeNull();
  });

  it('groups the list by tag, keeps empty groups, and names an empty todo "Untitled Todo"', async () => {
    await open(board([todo('Survey', { groupTag: 'res' }), todo(''), todo('Done one', { groupTag: 'res', status: 'DONE', lastActivityAt: 99 })]));
    const research = await within(sidebar()).findByRole('region', { name: 'Research' });
    expect(within(research).getAllByRole('link').map((a) => a.textContent)).toEqual(['Survey', 'Done one']);
    expect(within(within(sidebar()).getByRole('region', { name: 'Website' })).getByText('Nothing here yet')).toBeTruthy();
    expect(within(sidebar()).getByRole('link', { name: 'Untitled Todo' })).toBeTruthy();
  });

  it('renames in place: Enter saves, Escape cancels, a failed save restores the old text', async () => {
    const errors: unknown[][] = [];
    vi.spyOn(console, 'error').mockImplementation((...a: unknown[]) => void errors.push(a));
    let saveFails = false;
    const rpc = await open({
      ...board([todo('Old name')]),
      'todo.update': (input) => (saveFails ? Promise.reject(rpcError('INTERNAL_SERVER_ERROR', 500, 'nope')) : { ...(input as object) }),
    });
    const user = userEvent.setup();
    await user.click(await within(sidebar()).findByRole('button', { name: 'Rename: Old name' }));
    await user.clear(screen.getByRole('textbox', { name: 'Todo text' }));
    await user.type(screen.getByRole('textbox', { name: 'Todo text' }), 'Dropped{Escape}');
    expect(within(sidebar()).getByRole('link', { name: 'Old name' })).toBeTruthy();
    expect(rpc.calls.filter((c) => c.path === 'todo.update')).toEqual([]);

    await user.click(within(sidebar()).getByRole('button', { name: 'Rename: Old name' }));
    await user.clear(screen.getByRole('textbox', { name: 'Todo text' }));
    await user.type(screen.getByRole('textbox', { name: 'Todo text' }), 'New name{Enter}');
    await within(sidebar()).findByRole('link', { name: 'New name' });
    expect(rpc.calls.find((c) => c.path === 'todo.update')?.input).toMatchObject({ content: 'New name' });

    saveFails = true;
    await user.click(within(sidebar()).getByRole('button', { name: 'Rename: New name' }));
    await user.clear(screen.getByRole('textbox', { name: 'Todo text' }));
    await user.type(screen.getByRole('textbox', { name: 'Todo text' }), 'Lost{Enter}');
    await within(sidebar()).findByRole('link', { name: 'New name' });
    await waitFor(() => expect(errors.some((a) => a.some((x) => String(x).includes('Failed to update todo content:')))).toBe(true));
  });

  it('a search text disables the filter menu and hides the counters', async () => {
    await open({ ...board([todo('Survey')]), 'todo.searchUnified': never });
    await screen.findByRole('button', { name: /running$/ });
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Search this project' }));
    await user.type(screen.getByRole('searchbox', { name: 'Search this project…' }), 'sur');
    expect(screen.getByRole('button', { name: 'Filter' }).hasAttribute('disabled')).toBe(true);
    expect(screen.getByRole('button', { name: 'Filter' }).getAttribute('title')).toBe('Board filters do not apply to global search');
    expect(screen.queryByRole('button', { name: /running$/ })).toBeNull();
    expect(screen.getAllByRole('status').map((s) => s.textContent)).toContain('Searching this project…');
  });

  it('a counter picks its status filter and a second click returns to all', async () => {
    await open(board([todo('Survey', { status: 'WAITING_FOR_USER' })]));
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: /need you$/ }));
    expect(useUiStore.getState().boardStatus).toBe('needs');
    expect(screen.getByRole('button', { name: 'Filter (1 active)' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: /need you$/ }));
    expect(useUiStore.getState().boardStatus).toBe('all');
  });
});

describe('the New TODO key binding', () => {
  beforeEach(() => useChatWindowStore.setState({ chats: [], newTodos: [] }));

  it.each([
    ['an owner, in the sidebar layout', 'owner', false, 1],
    ['an owner, in the floating layout', 'owner', true, 1],
    ['a viewer of the project', 'viewer', false, 0],
  ])('%s: Alt+N opens a new-todo window only where the user may add a todo', async (_, role, isFloating, opened) => {
    floating = isFloating;
    await open({ ...board([todo('Write the brief')]), 'project.members': () => [{ userId: me.id, name: NAME, role }] });
    await screen.findAllByText('Write the brief');
    // The read-only view is known once the members arrive: the sidebar drops its button then.
    if (role === 'viewer') await waitFor(() => expect(screen.queryByRole('button', { name: 'New TODO' })).toBeNull());
    await userEvent.keyboard('{Alt>}n{/Alt}');
    expect(useChatWindowStore.getState().newTodos).toHaveLength(opened);
  });
});
