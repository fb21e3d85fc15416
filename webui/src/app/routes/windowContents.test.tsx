// The floating windows' contents as a user meets them: a todo's window holds its chat and
// composer, an agent's connect and stream windows hold the sign-in on the named device (or say
// why they cannot), and "Done" closes such a window.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { renderWithProviders } from '../../testing/render';
import { stubRpc, type RpcHandlers } from '../../testing/fakeRpc';
import { FakeIntersectionObserver, FakeResizeObserver } from '../../testing/observers';
import { setUserRecord } from '../../entities/auth';
import { openTodoWindow, FloatingWindows } from '../../features/windows';
import { initialLayoutState, useChatWindowStore, useWindowLayoutStore } from '../../entities/windows';
import { useWorkspaceStore } from '../../entities/workspace';
import { useWindowContents } from './windowContents';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const todo = { id: T, projectId: P, content: 'Survey the pricing pages', status: 'RUNNING', createdAt: 0, lastActivityAt: 0, messages: [{ id: 'm1', role: 'user', content: 'Go', blocks: [] }], messageIds: ['m1'] };
const laptop = { id: 'dev-1', name: 'Laptop', status: 'ONLINE', platform: 'linux', arch: 'x86_64', metadata: { installedTools: { gh: { installed: true, authenticated: false } } } };

function Host() {
  useWindowContents();
  return <FloatingWindows />;
}

function show(handlers: RpcHandlers = {}) {
  const rpc = stubRpc({
    'todo.get': () => todo,
    'todo.subscribe': () => todo,
    'todo.listChildren': () => [],
    'context.getSummaries': () => [],
    'agentSettings.getGlobal': () => ({ embeddedBrowser: false }),
    'agentSettings.list': () => [],
    'device.list': () => [laptop],
    'device.cloud': () => [],
    'edge.list': () => [],
    ...handlers,
  });
  renderWithProviders(<Host />);
  return rpc;
}

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
  sessionStorage.clear();
  setUserRecord({ user: { id: 'u1' }, settings: {} });
  useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, closed: [] });
  useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1600, height: 900 } });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('window contents', () => {
  it('a todo window holds the todo’s chat and composer, and opens the whole todo from its header', async () => {
    const rpc = show();
    act(() => void openTodoWindow(T, { viewId: P, quiet: true }));
    const win = await screen.findByRole('dialog', { name: 'Survey the pricing pages' }, { timeout: 20_000 });
    // The todo page is a chunk of its own, loaded on first use: a loaded machine takes a while.
    expect(await within(win).findByRole('log', { name: 'Chat' }, { timeout: 20_000 })).toBeTruthy();
    expect((within(win).getByRole('textbox', { name: 'Todo title' }) as HTMLInputElement).value).toBe('Survey the pricing pages');
    expect(rpc.calls.some((c) => c.path === 'todo.get')).toBe(true);
    const openTodo = vi.spyOn(useWorkspaceStore.getState(), 'openTodo').mockImplementation(() => {});
    fireEvent.click(within(win).getByRole('button', { name: 'Open the whole todo' }));
    expect(openTodo).toHaveBeenCalledWith(P, T);
  }, 60_000);

  it('a connect window shows the agent’s reason and the tool’s sign-in on the device; Done closes it', async () => {
    show({ 'device.exec': () => ({ exitCode: 1, stdout: 'You are not logged into any GitHub hosts.', timedOut: false }) });
    const ref = `connect:dev-1/gh?reason=${encodeURIComponent('Open a pull request')}`;
    act(() => void openTodoWindow(ref, { quiet: true }));
    const win = await screen.findByRole('dialog', { name: 'Connect gh' });
    expect(await within(win).findByText(/The agent asks to use GitHub CLI on Laptop: “Open a pull request”/, {}, { timeout: 20_000 })).toBeTruthy();
    expect(within(win).getByRole('listitem', { name: 'GitHub CLI' })).toBeTruthy();
    // Seeded with the connect window's own size.
    expect(useWindowLayoutStore.getState().windows.find((w) => w.id === ref)?.size).toEqual({ w: 448, h: 560 });
    fireEvent.click(within(win).getByRole('button', { name: 'Done' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Connect gh' })).toBeNull());
    expect(useChatWindowStore.getState().chats).toEqual([]);
  });

  it.each([
    ['a stream window of a tool on a known device', 'stream:dev-1/gh', 'Sign in to gh', /On Laptop\./],
    ['an unknown connector', 'connect:dev-1/nope', 'Connect nope', /Unknown connector: nope/],
    ['a device that is not the user’s', 'stream:dev-9/gh', 'Sign in to gh', /This device is not among your machines: dev-9/],
  ])('%s', async (_, ref, name, text) => {
    show({ 'device.exec': () => ({ exitCode: 1, stdout: '', timedOut: false }) });
    act(() => void openTodoWindow(ref, { quiet: true }));
    const win = await screen.findByRole('dialog', { name });
    expect(await within(win).findByText(text, {}, { timeout: 20_000 })).toBeTruthy();
  });
});
