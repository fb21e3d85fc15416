// The route screens as a user meets them: the landing or the application, the claim, share,
// template and new-todo links, the download pages, and their loading and error states.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fake, type FakeUser } from '../../testing/fakeAuthClient';
import { renderRoute } from '../../testing/render';
import { rpcError, stubRpc, type RpcHandlers } from '../../testing/fakeRpc';
import { registerNavigator, useWorkspaceStore, initialWorkspace } from '../../entities/workspace';
import { usePrefillStore } from '../../entities/todos';
import { useClaimStore } from '../../entities/projects';
import { useToastStore } from '../../components/ui/toast';
import { FakeWebSocket } from '../../testing/fakeWebSocket';
import { DISCONNECTED_TOAST_ID } from '../../lib/realtime';
import { loadShellRoute } from './shellChunk';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

const SEED = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const NEW_PROJECT = '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';
const ada = { id: 'u1', email: 'ada@example.com', isAnonymous: false, name: 'Ada Lovelace' } as FakeUser;
const guest: FakeUser = { id: 'g1', email: 'temp@x.com', isAnonymous: true };

const never = () => new Promise<never>(() => undefined);
const base: RpcHandlers = {
  'user.profile': () => ({ user: ada, settings: {} }),
  'project.list': () => [],
  // What the signed-in frame loads for a board.
  'todo.list': () => ({ items: [], nextCursor: null }),
  'project.members': () => [],
  'project.groups': () => [],
  'agentSettings.list': () => [],
  'device.list': () => [],
  'edge.list': () => [],
  'apiKey.getDefault': () => null,
};

// The application's router in the test's history, and `appNavigate` wired to it as at start.
async function open(path: string, handlers: RpcHandlers = {}) {
  const rpc = stubRpc({ ...base, ...handlers });
  const rendered = await renderRoute(path);
  registerNavigator((p, replace) => void rendered.router.navigate({ href: p, replace }));
  return { ...rendered, rpc };
}

// The screens' own notices: the realtime socket, unanswered here, may say so once its wait runs out.
const toasts = () =>
  useToastStore
    .getState()
    .notices.filter((n) => n.key !== DISCONNECTED_TOAST_ID)
    .map((n) => [n.kind, n.title, n.text]);

// The shell's code is the UI's largest lazy chunk. Loaded cold inside the first test, beside
// the other test files' workers, it can take longer than a screen is waited for.
beforeAll(async () => {
  await loadShellRoute();
});

beforeEach(() => {
  // The signed-in frame opens the realtime socket; it stays unanswered here.
  vi.stubGlobal('WebSocket', FakeWebSocket);
  FakeWebSocket.reset();
  fake.reset();
  fake.setSession(ada);
  localStorage.clear();
  useWorkspaceStore.setState({ ...initialWorkspace });
  usePrefillStore.setState({ prefill: null });
  useClaimStore.getState().endClaim();
  useToastStore.setState({ notices: [] });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  registerNavigator(null);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('landing or application', () => {
  it('a guest at "/" sees the landing, and it is remembered', async () => {
    fake.setSession(guest);
    await open('/');
    expect(await screen.findByRole('heading', { name: 'Agents that work through your todos' })).toBeTruthy();
    expect(screen.getByText('Signed in as a guest')).toBeTruthy();
    await waitFor(() => expect(localStorage.getItem('appShell')).toBe('0'));
  });

  it.each([
    ['a registered user at "/"', ada, '/'],
    ['a guest on "/shell"', guest, '/shell'],
    ['a guest on "/board"', guest, '/board'],
  ])('%s gets the application', async (_n, user, path) => {
    fake.setSession(user);
    const { container } = await open(path);
    await waitFor(() => expect(container.querySelector('.app-shell')).toBeTruthy());
    expect(container.querySelector('[data-landing]')).toBeNull();
    expect(localStorage.getItem('appShell')).toBe('1');
  });

  it('the landing leads to the board', async () => {
    fake.setSession(guest);
    const { router, container } = await open('/');
    await userEvent.click(await screen.findByRole('link', { name: 'Open your board' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/board'));
    await waitFor(() => expect(container.querySelector('.app-shell')).toBeTruthy());
  });
});

describe('a todo address', () => {
  const TODO = '9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b6a';
  it.each([
    ["the user's own project: the shell, over that project", [{ id: SEED, name: 'Launch' }], 'shell'],
    ["someone else's project: the todo alone", [{ id: NEW_PROJECT, name: 'Mine' }], 'guest'],
  ])('%s', async (_n, projects, want) => {
    const { container } = await open(`/t/${TODO}`, { 'todo.get': () => ({ id: TODO, projectId: SEED, messages: [] }), 'project.list': () => projects });
    if (want === 'shell') {
      await waitFor(() => expect(container.querySelector('.app-shell')).toBeTruthy());
      await waitFor(() => expect(useWorkspaceStore.getState().activeViewId).toBe(SEED));
    } else {
      await waitFor(() => expect(container.querySelector('.guest-todo')).toBeTruthy());
      expect(container.querySelector('.app-shell')).toBeNull();
    }
  });

  it('a todo that fails to load still shows the shell, with the reason where the todo would be', async () => {
    const { container, rpc } = await open(`/t/${TODO}`, { 'todo.get': () => { throw rpcError('NOT_FOUND', 404, 'Todo not found'); }, 'project.list': () => [{ id: SEED, name: 'Launch' }] });
    await waitFor(() => expect(container.querySelector('.app-shell')).toBeTruthy());
    expect(await within(container.querySelector('main')!).findByRole('alert', {}, { timeout: 10_000 })).toBeTruthy();
    // Asked once by the shell and once by the page, not again and again.
    expect(rpc.calls.filter((c) => c.path === 'todo.get').length).toBeLessThanOrEqual(3);
  });
});

describe('claim link', () => {
  it('shows "Loading project…" while the preview is pending', async () => {
    await open('/claim/tok1', { 'claim.preview': never });
    expect(await screen.findByText('Loading project…')).toBeTruthy();
  });

  it.each([
    ['a refused link', () => { throw rpcError('NOT_FOUND', 404, 'Claim not found'); }],
    ['a seed that is no project id', () => ({ seedProjectId: '../evil' })],
  ])('%s: the link is invalid, with a way to the todos', async (_n, preview) => {
    const { rpc } = await open('/claim/tok1', { 'claim.preview': preview });
    expect(await screen.findByText('This claim link is invalid, expired, or already used.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Go to your TODOs' }).getAttribute('href')).toBe('/todos');
    expect(rpc.calls.filter((c) => c.path === 'claim.preview')).toHaveLength(1); // never retried
  });

  it('opens the shared project with the claim dialog; claiming moves to the new project', async () => {
    const { router, rpc } = await open('/claim/tok1', {
      'claim.preview': () => ({ seedProjectId: SEED, name: 'Launch plan' }),
      'claim.redeem': () => ({ newProjectId: NEW_PROJECT }),
    });
    const dialog = await screen.findByRole('dialog', { name: 'Claim Launch plan' });
    expect(router.state.location.pathname).toBe(`/${SEED}`);
    expect(router.history.length).toBe(1); // replaced
    await userEvent.click(within(dialog).getByRole('button', { name: 'Claim project' }));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/${NEW_PROJECT}`));
    expect(rpc.calls.find((c) => c.path === 'claim.redeem')?.input).toEqual({ token: 'tok1' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it("shows the backend's project name as text, never as markup", async () => {
    const name = '<img src=x onerror="window.__owned=1">';
    await open('/claim/tok1', { 'claim.preview': () => ({ seedProjectId: SEED, name }) });
    const dialog = await screen.findByRole('dialog', { name: `Claim ${name}` });
    expect(dialog.querySelector('img')).toBeNull();
  });

  it('a failed claim keeps the dialog and says why', async () => {
    await open('/claim/tok1', {
      'claim.preview': () => ({ seedProjectId: SEED }),
      'claim.redeem': () => { throw rpcError('BAD_REQUEST', 400, 'Already claimed'); },
    });
    const dialog = await screen.findByRole('dialog', { name: 'Claim this project' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Claim project' }));
    await waitFor(() => expect(toasts()).toContainEqual(['error', 'Error', 'Already claimed']));
    expect(screen.getByRole('dialog', { name: 'Claim this project' })).toBeTruthy();
  });
});

describe('share link', () => {
  it('an unknown share warns and goes to the todos', async () => {
    const { router, rpc } = await open('/share/s1', { 'share.get': () => { throw rpcError('NOT_FOUND', 404); } });
    await waitFor(() => expect(router.state.location.pathname).toBe('/todos'));
    expect(toasts()).toEqual([['warning', 'Share not found', 'No share with id "s1"']]);
    expect(rpc.calls.filter((c) => c.path === 'share.get')).toHaveLength(1);
  });

  it.each([
    ['', true],
    ['?animate=0', false],
  ])('puts the shared prompt in the composer (search %j, animated %s)', async (search, animate) => {
    await open(`/share/s1${search}`, { 'share.get': (input) => ({ id: (input as { id: string }).id, text: 'Plan the <b>launch</b>' }) });
    await waitFor(() => expect(usePrefillStore.getState().prefill).toEqual({ text: 'Plan the <b>launch</b>', animate, requirements: [], templateId: null }));
    expect(await screen.findByRole('heading', { name: 'What are we solving, Ada?' })).toBeTruthy();
  });
});

describe('template link', () => {
  const templates = () => [{ id: 't1', name: 'Audit', description: 'Books', body: 'Context:\nx\nYour task:\nCheck Q3.', requirements: ['csv'] }];

  it('an unknown template warns and clears the prefill', async () => {
    usePrefillStore.setState({ prefill: { text: 'old', animate: true, requirements: [], templateId: null } });
    await open('/template/nope', { 'todoRegistry.listTemplates': templates });
    await waitFor(() => expect(toasts()).toEqual([['warning', 'Template not found', 'No template with id "nope"']]));
    expect(usePrefillStore.getState().prefill).toBeNull();
  });

  it('fills the composer with the task part; leaving clears it', async () => {
    const { router, rpc } = await open('/template/t1?animate=0', { 'todoRegistry.listTemplates': templates });
    await waitFor(() =>
      expect(usePrefillStore.getState().prefill).toEqual({ text: 'Your task:\nCheck Q3.', animate: false, requirements: ['csv'], templateId: 't1' }),
    );
    expect(rpc.calls.find((c) => c.path === 'todoRegistry.listTemplates')?.input).toEqual({ category: 'all' });
    await router.navigate({ to: '/todos' });
    await waitFor(() => expect(usePrefillStore.getState().prefill).toBeNull());
  });
});

describe('new-todo page', () => {
  it('greets the user and takes the prompt, cut to 8,000 characters, with its requirements', async () => {
    const long = 'x'.repeat(9000);
    await open(`/default/new?prompt=${long}&animate=0&requirements=${encodeURIComponent(' csv, ,pdf ')}`);
    expect(await screen.findByRole('heading', { name: 'What are we solving, Ada?' })).toBeTruthy();
    await waitFor(() => expect(usePrefillStore.getState().prefill?.text).toHaveLength(8000));
    expect(usePrefillStore.getState().prefill).toMatchObject({ animate: false, requirements: ['csv', 'pdf'] });
  });

  it('a guest is "boss"', async () => {
    fake.setSession(guest);
    await open('/new');
    expect(await screen.findByRole('heading', { name: 'What are we solving, boss?' })).toBeTruthy();
  });
});

describe('downloads', () => {
  it('the overview lists every client', async () => {
    await open('/downloads');
    expect(await screen.findByRole('heading', { name: 'Downloads' })).toBeTruthy();
    for (const name of ['Desktop app', 'Device bridge', 'Command line', 'Edge runtime', 'Embeddable button', 'Browser extension', 'IDE integration']) {
      expect(screen.getByRole('link', { name })).toBeTruthy();
    }
  });

  it('a client page offers its installers, under the downloads navigation', async () => {
    await open('/downloads/app');
    expect(await screen.findByRole('heading', { name: 'Desktop app' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Download for Linux' }).getAttribute('href')).toMatch(/^https:\/\/.+AppImage$/);
    expect(screen.getByRole('navigation', { name: 'Downloads' })).toBeTruthy();
  });
});
