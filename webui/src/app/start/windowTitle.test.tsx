import { describe, expect, it, vi } from 'vitest';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { testQueryClient } from '../../testing/render';
import { todoQuery } from '../../entities/todos';
import { agentSettingsListQuery } from '../../entities/agents';
import { useWorkspaceStore } from '../../entities/workspace';
import { useViewStore } from '../../entities/projects';
import { setUserRecord } from '../../entities/auth';
import { useChatWindowStore } from '../../entities/windows';
import { agentWorkFolders, agentWorkspaceFolders, computeWindowTitle, createTitleUpdater, usePageWindowTitle, useWindowTitleUpdater } from './windowTitle';

const seventy = 'x'.repeat(70);

describe('the window title', () => {
  it.each([
    ['no todos and no folders', [], [], 'Quellmoth'],
    ['one folder', [], ['/home/u/app'], 'app - Quellmoth'],
    ['several folders', [], ['/home/u/app', '/srv/data/'], 'app, data - Quellmoth'],
    ['one todo: its first non-empty line', ['\n  Fix the login page  \nmore'], ['/home/u/app'], 'Fix the login page - Quellmoth'],
    ['three todos: counted, the first one named', ['First todo', 'Second', 'Third'], [], '(3) First todo - Quellmoth'],
    ['a line of 70 characters is cut to 59 and …', [seventy], [], `${'x'.repeat(59)}… - Quellmoth`],
    ['a line of exactly 60 characters is kept', ['y'.repeat(60)], [], `${'y'.repeat(60)} - Quellmoth`],
    ['emoji count as one character each', ['🦋'.repeat(61)], [], `${'🦋'.repeat(59)}… - Quellmoth`],
  ])('%s', (_name, todos, folders, title) => {
    expect(computeWindowTitle(todos, folders)).toBe(title);
  });

  it('takes an agent\'s folders over its machines, each once, the older key too', () => {
    expect(
      agentWorkspaceFolders({
        id: 'a',
        name: 'a',
        edgesMcpConfigs: { e1: { quelmo_edge: { workspacePaths: ['/a', '/b'] } }, e2: { quelmo: { workspacePaths: ['/b', '/c'] } } },
      }),
    ).toEqual(['/a', '/b', '/c']);
    expect(agentWorkspaceFolders(undefined)).toEqual([]);
  });

  it("takes the primary machine's folders, the machine's own for an agent that names none", () => {
    const edge = { id: 'e1', name: 'laptop', status: 'ONLINE', deviceType: 'PC', workspacepaths: ['/home/u/projects/launch'] };
    const cloud = { id: 'c1', name: 'Cloud desktop', status: 'ONLINE', deviceType: 'SANDBOX', workspacePaths: ['/workspace'] };
    const catalogue = { edges: [edge], devices: [cloud], cloudId: 'c1' } as never;
    expect(agentWorkFolders({ id: 'a', name: 'a' }, null, catalogue)).toEqual(['/home/u/projects/launch']);
    const named = { id: 'a', name: 'a', edgesMcpConfigs: { e1: { quelmo_edge: { workspacePaths: ['/srv/one', '/srv/two'] } } } };
    expect(agentWorkFolders(named, null, catalogue)).toEqual(['/srv/one', '/srv/two']);
    // Only the cloud desktop online: its folder.
    expect(agentWorkFolders({ id: 'a', name: 'a' }, null, { ...(catalogue as object), edges: [{ ...edge, status: 'OFFLINE' }] } as never)).toEqual(['/workspace']);
    // No machine online: the folders the agent names.
    expect(agentWorkFolders(named, null, { edges: [], devices: [], cloudId: null })).toEqual(['/srv/one', '/srv/two']);
  });

  it('is set only when it changes; a failure is logged and tried again on the next change', async () => {
    const setTitle = vi.fn(async (_t: string) => undefined);
    const updater = createTitleUpdater(setTitle);
    await updater.update('Quellmoth');
    expect(setTitle).not.toHaveBeenCalled();
    await updater.update('app - Quellmoth');
    await updater.update('app - Quellmoth');
    expect(setTitle.mock.calls).toEqual([['app - Quellmoth']]);

    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    setTitle.mockRejectedValueOnce('denied');
    await updater.update('Other - Quellmoth');
    expect(error.mock.calls.some((c) => c.some((a) => String(a).includes('Failed to update window title:')))).toBe(true);
    expect(updater.last()).toBe('app - Quellmoth');
    await updater.update('Other - Quellmoth');
    expect(setTitle).toHaveBeenLastCalledWith('Other - Quellmoth');
    expect(updater.last()).toBe('Other - Quellmoth');
    error.mockRestore();
  });
});

describe('the title hook', () => {
  it('follows the active todo from the cache, else the project agent\'s folders', async () => {
    const qc = testQueryClient();
    qc.setQueryData(agentSettingsListQuery().queryKey, [
      { id: 'a1', name: 'web', edgesMcpConfigs: { e1: { quelmo_edge: { workspacePaths: ['/home/u/site'] } } } },
    ]);
    qc.setQueryData(todoQuery('t1').queryKey, { id: 't1', content: 'Ship the release notes\nwith details' } as never);
    useViewStore.getState().set('p1', 'ready');
    setUserRecord({ user: { id: 'u', projectIdToAgentId: { p1: 'a1' } } });
    const setTitle = vi.fn(async (_t: string) => undefined);
    const updater = createTitleUpdater(setTitle);
    renderHook(() => useWindowTitleUpdater([], updater), {
      wrapper: ({ children }) => <QueryClientProvider client={qc}>{children}</QueryClientProvider>,
    });
    await waitFor(() => expect(setTitle).toHaveBeenLastCalledWith('site - Quellmoth'));
    act(() => useWorkspaceStore.setState({ activeTodoId: 't1' }));
    await waitFor(() => expect(setTitle).toHaveBeenLastCalledWith('Ship the release notes - Quellmoth'));
    act(() => useWorkspaceStore.setState({ activeTodoId: null }));
    await waitFor(() => expect(setTitle).toHaveBeenLastCalledWith('site - Quellmoth'));
    expect(setTitle).toHaveBeenCalledTimes(3);
  });

  it('counts the shown chat windows on the board, not the docked or special ones, nor on other pages', async () => {
    const id = (n: number) => `00000000-0000-4000-8000-00000000000${n}`;
    const qc = testQueryClient();
    for (const n of [1, 2, 3, 4]) qc.setQueryData(todoQuery(id(n)).queryKey, { id: id(n), content: `\n  Todo ${n}\nmore` } as never);
    useChatWindowStore.setState({
      chats: [
        { ref: id(2), viewId: 'p1', title: '' },
        { ref: 'connect:dev-1/ssh', viewId: 'p1', title: '' },
        { ref: id(3), viewId: 'p1', title: '' },
        { ref: id(4), viewId: 'p1', title: '', docked: true },
      ],
    });
    useWorkspaceStore.setState({ activeTodoId: id(1), onBoardRoute: true, activePage: null });
    const setTitle = vi.fn(async (_t: string) => undefined);
    renderHook(() => usePageWindowTitle(createTitleUpdater(setTitle)), {
      wrapper: ({ children }) => <QueryClientProvider client={qc}>{children}</QueryClientProvider>,
    });
    await waitFor(() => expect(setTitle).toHaveBeenLastCalledWith('(3) Todo 1 - Quellmoth'));
    act(() => useChatWindowStore.getState().close(id(3)));
    await waitFor(() => expect(setTitle).toHaveBeenLastCalledWith('(2) Todo 1 - Quellmoth'));
    // The board at "/" (not a board route) counts them as well.
    act(() => useWorkspaceStore.setState({ activeTodoId: null, onBoardRoute: false, activePage: null }));
    await waitFor(() => expect(setTitle).toHaveBeenLastCalledWith('Todo 2 - Quellmoth'));
    act(() => useWorkspaceStore.setState({ activeTodoId: id(1), activePage: 'usage' }));
    await waitFor(() => expect(setTitle).toHaveBeenLastCalledWith('Todo 1 - Quellmoth'));
  });
});
