// Shared todos: the read-only page reads the shared-todo query, whose answer fills the todo
// query's entry, and holds no live updates or browser; its footer forks into the viewer's own
// project, asks a guest to sign in, or offers a claim.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { fake, type FakeUser } from '../../../testing/fakeAuthClient';
import { stubRpc, type RpcHandlers } from '../../../testing/fakeRpc';
import type { AgentSettings, AppUser, Project, TodoDetail } from '../../../lib/api/router';
import { useToastStore } from '../../../components/ui/toast';
import { agentSettingsListQuery } from '../../../entities/agents';
import { setUserRecord, useSignInDialog } from '../../../entities/auth';
import { browserTabsStore } from '../../browser';
import { useClaimStore } from '../../../entities/projects';
import { todoQuery } from '../../../entities/todos';
import { registerNavigator, useWorkspaceStore } from '../../../entities/workspace';
import { TodoPage } from './TodoPage';
import { ReadOnlyFooter, forkTarget } from './ReadOnlyFooter';
import { FakeIntersectionObserver, FakeResizeObserver } from '../../../testing/observers';

vi.mock('../../../entities/auth/authClient', () => import('../../../testing/fakeAuthClient'));

const OWNER_PROJECT = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const MINE = '7d1e2f30-4a5b-4c6d-9e8f-000000000010';
const OTHER = '7d1e2f30-4a5b-4c6d-9e8f-000000000020';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const NOVA: FakeUser = { id: 'u1', email: 'nova@example.test', isAnonymous: false };

const shared: TodoDetail = {
  id: T,
  projectId: OWNER_PROJECT,
  content: 'Compare three static site generators',
  status: 'READY',
  createdAt: 0,
  lastActivityAt: 0,
  isPublic: true,
  messages: [
    { id: 'm1', role: 'user', userId: 'someone', content: 'Compare them', blocks: [] },
    { id: 'm2', role: 'assistant', content: 'Astro wins on themes.', blocks: [] },
  ],
  messageIds: ['m1', 'm2'],
};
const project = (id: string): Project => ({ id, name: id, ownerId: 'u1', status: 'ACTIVE', createdAt: 0 });
const agent = (id: string, isDefault = false): AgentSettings => ({ id, name: id, isDefault }) as AgentSettings;

function openPage(handlers: RpcHandlers, props: { readOnly?: boolean } = { readOnly: true }) {
  const rpc = stubRpc({
    'context.getSummaries': () => [],
    'comment.list': () => [],
    'agentSettings.getGlobal': () => ({ embeddedBrowser: true }),
    'agentSettings.list': () => [],
    'todo.updateStatus': () => shared,
    ...handlers,
  });
  const rendered = renderWithProviders(<TodoPage viewId={OWNER_PROJECT} todoId={T} {...props} />);
  return { rpc, ...rendered };
}

const paths = (rpc: { calls: { path: string }[] }) => rpc.calls.map((c) => c.path);
const toastTitles = () => useToastStore.getState().notices.map((n) => `${n.title}: ${n.text ?? ''}`);

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
  fake.reset();
  setUserRecord({ user: { id: 'u1' }, settings: {} });
  useToastStore.setState({ notices: [] });
  useSignInDialog.setState({ open: false });
  useWorkspaceStore.setState({ activeViewId: null });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  registerNavigator(null);
});

describe('the read-only page of a shared todo', () => {
  it('reads todo.getPublic only, fills the todo query with its answer, and holds no browser, subscription or acknowledgement', async () => {
    fake.setSession(NOVA);
    const { rpc, queryClient } = openPage({ 'todo.getPublic': () => shared });
    expect(await screen.findByText('Astro wins on themes.')).toBeTruthy();
    expect(screen.getByText('Read-only shared view.')).toBeTruthy();
    expect(queryClient.getQueryData(todoQuery(T).queryKey)).toEqual(shared);
    // Let every effect and late query run before looking at what was asked.
    await act(async () => new Promise((r) => setTimeout(r, 20)));
    expect(paths(rpc)).toContain('todo.getPublic');
    expect(paths(rpc)).not.toContain('todo.get');
    expect(paths(rpc)).not.toContain('todo.subscribe');
    expect(paths(rpc)).not.toContain('todo.updateStatus');
    expect(browserTabsStore.getState().entries[T]).toBeUndefined();
    expect(screen.queryByRole('textbox', { name: 'Todo title' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Todo actions' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Open side panel' })).toBeNull();
  });

  it("asks nothing of the viewer's agent settings and reads none from the cache: a brand agent's todo reads as its chat", async () => {
    fake.setSession(NOVA);
    const BRAND = 'b7d0dc6b-70c1-4616-bcfd-d5917be0af0b';
    const brandAgent = { id: BRAND, name: 'Brand Agent', isBrandAgent: true } as AgentSettings;
    const { rpc, queryClient } = openPage({ 'todo.getPublic': () => ({ ...shared, agentSettingsId: BRAND }), 'agentSettings.list': () => [brandAgent], 'businessContext.get': () => null });
    // The data provider's own fetch of the viewer's agents, as after any sign-in.
    queryClient.setQueryData(agentSettingsListQuery().queryKey, [brandAgent]);
    expect(await screen.findByText('Astro wins on themes.')).toBeTruthy();
    await act(async () => new Promise((r) => setTimeout(r, 20)));
    expect(paths(rpc).filter((p) => p.startsWith('agentSettings.') || p.startsWith('businessContext.'))).toEqual([]);
    expect(screen.queryByRole('region', { name: 'Brand' })).toBeNull();
    expect(screen.getByRole('log', { name: 'Chat' })).toBeTruthy();
  });

  it('a todo that is not shared shows "TODO chat not found" with the one button home', async () => {
    openPage({ 'todo.getPublic': () => null });
    const box = await screen.findByRole('alert', { name: 'TODO chat not found' });
    expect(box.textContent).toContain('The requested TODO chat could not be found, or you have no access to it.');
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Return to Home']);
  });

  it('a page that is not read-only reads todo.get and never the shared query', async () => {
    fake.setSession(NOVA);
    const { rpc } = openPage({ 'todo.get': () => ({ ...shared, status: 'RUNNING' }), 'todo.subscribe': () => shared }, { readOnly: false });
    await screen.findByText('Astro wins on themes.');
    expect(paths(rpc)).toContain('todo.get');
    expect(paths(rpc)).not.toContain('todo.getPublic');
    expect(screen.getByRole('button', { name: 'Todo actions' })).toBeTruthy();
  });
});

describe('the read-only footer', () => {
  it.each([
    ['a registered user', NOVA, 'Fork into my workspace'],
    ['a guest session', { ...NOVA, isAnonymous: true }, 'Sign in to start your own chat.'],
    ['no session', null, 'Sign in to start your own chat.'],
  ])('%s is offered "%s"', async (_who, user, label) => {
    fake.setSession(user);
    stubRpc({ 'project.list': () => [project(MINE)], 'agentSettings.list': () => [] });
    renderWithProviders(<ReadOnlyFooter todoId={T} claimable={false} />);
    expect(screen.getByText('Read-only shared view.')).toBeTruthy();
    const button = screen.getByRole('button', { name: label });
    expect(screen.getAllByRole('button')).toHaveLength(1);
    if (!user || user.isAnonymous) {
      await userEvent.click(button);
      expect(useSignInDialog.getState().open).toBe(true);
    }
  });

  it('a claimable preview offers the claim instead', async () => {
    fake.setSession(NOVA);
    useClaimStore.setState({ claim: { token: 'c', seedProjectId: OWNER_PROJECT, name: 'Starter' } as never, dialogOpen: false });
    stubRpc({});
    renderWithProviders(<ReadOnlyFooter todoId={T} claimable />);
    expect(screen.getByText('Read-only preview.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Claim this project to make it yours.' }));
    expect(useClaimStore.getState().dialogOpen).toBe(true);
  });

  it('"Fork into my workspace" shows "Forking…", creates the hand-over todo in the current project with the user\'s agent, then loads its address', async () => {
    fake.setSession(NOVA);
    setUserRecord({ user: { id: 'u1', lastProjectId: OTHER, projectIdToAgentId: { [MINE]: 'agent-mine' } } });
    useWorkspaceStore.setState({ activeViewId: MINE });
    const went: string[] = [];
    registerNavigator((path) => void went.push(path));
    let answer: (v: unknown) => void = () => {};
    const rpc = stubRpc({
      'project.list': () => [project(OTHER), project(MINE)],
      'agentSettings.list': () => [agent('agent-default', true)],
      'project.createTodo': () => new Promise((r) => (answer = r)),
    });
    renderWithProviders(<ReadOnlyFooter todoId={T} claimable={false} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Fork into my workspace' }));
    const busy = await screen.findByRole('button', { name: 'Forking…' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    const input = rpc.calls.find((c) => c.path === 'project.createTodo')!.input as { projectId: string; todoId: string; content: string; agentSettings: string };
    expect(input.projectId).toBe(MINE);
    expect(input.agentSettings).toBe('agent-mine');
    expect(input.content.endsWith(`qlm-cli --inspect ${T} | qlm-handoff 'Continue this conversation.' | qlm-cli`)).toBe(true);
    answer({ id: input.todoId });
    await waitFor(() => expect(went).toEqual([`/${MINE}/${input.todoId}`]));
  });

  it('a failed fork shows "Fork failed" with the error and offers the fork again', async () => {
    fake.setSession(NOVA);
    const went: string[] = [];
    registerNavigator((path) => void went.push(path));
    stubRpc({
      'project.list': () => [project(MINE)],
      'agentSettings.list': () => [],
      'project.createTodo': () => {
        throw new Error('Project is full');
      },
    });
    renderWithProviders(<ReadOnlyFooter todoId={T} claimable={false} />);
    await userEvent.click(screen.getByRole('button', { name: 'Fork into my workspace' }));
    await waitFor(() => expect(toastTitles()).toEqual(['Fork failed: Project is full']));
    expect(await screen.findByRole('button', { name: 'Fork into my workspace' })).toBeTruthy();
    expect(went).toEqual([]);
  });
});

describe('the project a fork goes to', () => {
  const user = (extra: Partial<AppUser> = {}): AppUser => ({ id: 'u1', ...extra });
  it.each([
    ['the current view, when it is one of the user\'s projects', MINE, [project(OTHER), project(MINE)], user({ lastProjectId: OTHER }), MINE],
    ['the last project, when the view is not the user\'s', OWNER_PROJECT, [project(MINE), project(OTHER)], user({ lastProjectId: OTHER }), OTHER],
    ['the first project, without a usable last one', null, [project(MINE), project(OTHER)], user({ lastProjectId: OWNER_PROJECT }), MINE],
    ['nothing, without projects', MINE, [], user(), null],
  ])('%s', (_what, view, projects, appUser, expected) => {
    expect(forkTarget(view, projects, appUser, [])?.projectId ?? null).toBe(expected);
  });

  it.each([
    ['the agent the user chose for that project', { [MINE]: 'agent-mine' }, [agent('a'), agent('b', true)], 'agent-mine'],
    ['else the default agent', {}, [agent('a'), agent('b', true)], 'b'],
    ['else the first agent', {}, [agent('a'), agent('b')], 'a'],
    ['else none', {}, [], null],
  ])('carries %s', (_what, mapping, agents, expected) => {
    expect(forkTarget(MINE, [project(MINE)], user({ projectIdToAgentId: mapping }), agents)?.agentSettingsId).toBe(expected);
  });
});
