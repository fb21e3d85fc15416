// The header's actions menu: each write shows at once in the todo's cache entry and is put back,
// with an "Error" toast, when the backend refuses it; the link goes to the clipboard.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useQuery } from '@tanstack/react-query';
import { renderWithProviders, testQueryClient } from '../../../testing/render';
import { rpcError, stubRpc, type RpcHandlers } from '../../../testing/fakeRpc';
import type { TodoDetail } from '../../../lib/api/router';
import { settings } from '../../../lib/api/settings';
import { useToastStore } from '../../../components/ui/toast';
import { todoQuery } from '../../../entities/todos';
import { TodoActionsMenu } from './TodoActionsMenu';
import { useChatWindowStore } from '../../../entities/windows';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const base: TodoDetail = { id: T, projectId: P, content: 'Release notes', status: 'RUNNING', createdAt: 0, lastActivityAt: 0, messages: [], isPublic: false, starred: false };

// The menu over the todo as the cache holds it, as the page draws it.
function Host() {
  const q = useQuery({ ...todoQuery(T), enabled: false });
  return q.data ? <TodoActionsMenu todo={q.data} /> : null;
}

function open(handlers: RpcHandlers) {
  const rpc = stubRpc(handlers);
  const qc = testQueryClient();
  qc.setQueryData(todoQuery(T).queryKey, base);
  renderWithProviders(<Host />, qc);
  return { rpc, qc, cached: () => qc.getQueryData<TodoDetail>(todoQuery(T).queryKey)! };
}

const choose = async (item: string) => {
  await userEvent.click(screen.getByRole('button', { name: 'Todo actions' }));
  await userEvent.click(await screen.findByRole('menuitem', { name: item }));
};
const toasts = () => useToastStore.getState().notices.map((n) => `${n.title}: ${n.text ?? ''}`);

beforeEach(() => useToastStore.setState({ notices: [] }));
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the todo actions menu', () => {
  it('opens the todo in a floating window named after it', async () => {
    useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, closed: [] });
    open({});
    await choose('Open in a window');
    expect(useChatWindowStore.getState().chats).toEqual([{ ref: T, viewId: P, title: 'Release notes' }]);
    expect(useChatWindowStore.getState().focusedWindowId).toBe(T);
  });

  it('shares by link, copies the address, then offers to stop sharing', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    const { rpc, cached } = open({ 'todo.update': (input) => ({ ...base, ...(input as object) }) });
    await choose('Share by link');
    await waitFor(() => expect(writeText).toHaveBeenCalledWith(`${settings().FRONTEND_URL}/t/${T}`));
    expect(rpc.calls.find((c) => c.path === 'todo.update')!.input).toEqual({ todoId: T, isPublic: true });
    expect(cached().isPublic).toBe(true);
    expect(toasts()).toEqual(['Shared by link: Anyone with the link can view this TODO. The link is on your clipboard.']);
    await userEvent.click(screen.getByRole('button', { name: 'Todo actions' }));
    expect(await screen.findByRole('menuitem', { name: 'Stop sharing' })).toBeTruthy();
    expect(screen.queryByRole('menuitem', { name: 'Share by link' })).toBeNull();
  });

  it.each([
    ['Share by link', 'todo.update', (t: TodoDetail) => t.isPublic],
    ['Star', 'todo.update', (t: TodoDetail) => t.starred],
    ['Mark as done', 'todo.updateStatus', (t: TodoDetail) => t.status],
  ])('a refused "%s" is put back with an "Error" toast', async (item, path, field) => {
    let refuse: (e: unknown) => void = () => {};
    const { cached } = open({ [path]: () => new Promise((_, reject) => (refuse = reject)) });
    const before = field(cached());
    await choose(item);
    await waitFor(() => expect(field(cached())).not.toEqual(before));
    refuse(rpcError('FORBIDDEN', 403, 'Not yours'));
    await waitFor(() => expect(field(cached())).toEqual(before));
    expect(toasts()).toEqual(['Error: Not yours']);
  });

  it('offers no "Mark as done" on a done todo', async () => {
    const { qc } = open({});
    qc.setQueryData(todoQuery(T).queryKey, { ...base, status: 'DONE', starred: true });
    await userEvent.click(screen.getByRole('button', { name: 'Todo actions' }));
    expect((await screen.findAllByRole('menuitem')).map((m) => m.textContent)).toEqual(['Open in a window', 'Copy link', 'Share by link', 'Unstar']);
  });
});
