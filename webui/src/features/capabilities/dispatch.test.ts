// The dispatcher as an agent meets it: what it admits, how values arrive, what a failure says.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../lib/api/queryClient';
import { registerNavigator } from '../../entities/workspace';
import { useWorkspaceStore } from '../../entities/workspace';
import { todoQuery } from '../../entities/todos';
import { bindWindowStores } from '../windows';
import { initialLayoutState, useChatWindowStore, useWindowLayoutStore } from '../../entities/windows';
import { answerAgentRequest, dispatchCapability, type CapabilityContext } from './dispatch';
import { registerTodoView, type TodoViewHandle } from './host';
import { parseChips, useSurfaceStore } from '../../entities/surfaces';

const T = '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';
const V = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const todo = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

const updateStatus = vi.fn<CapabilityContext['updateStatus']>();
const ask = vi.fn<CapabilityContext['ask']>();
const ctx: CapabilityContext = { updateStatus, ask, sleep: () => Promise.resolve() };
const call = (name: string, args: unknown) => dispatchCapability(name, args, ctx);
const go = vi.fn();

beforeEach(() => {
  updateStatus.mockReset().mockResolvedValue({});
  ask.mockReset().mockResolvedValue(true);
  go.mockReset();
  registerNavigator(go);
  useWorkspaceStore.setState({ activeTodoId: null, activeViewId: V, activePage: null });
  useSurfaceStore.setState({ panels: {}, chips: {}, focusedBlockId: null });
  useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, closed: [] });
  useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1600, height: 900 } });
  bindWindowStores();
  Object.defineProperty(window, 'innerWidth', { value: 1600, configurable: true });
});
afterEach(() => registerNavigator(null));

describe('admission', () => {
  it.each([
    ['surface_render', { surface: 'window', target: T, content: T }, 'Unknown surface: window'],
    ['surface_render', { surface: 'chat.popup', target: T }, 'Unknown surface: chat.popup'],
    ['surface_clear', { surface: 'nope', target: T }, 'Unknown surface: nope'],
    ['control_get', { control: 'window.grid' }, 'Unknown control: window.grid'],
    ['control_set', { control: 'modal.open', value: true }, 'Unknown control: modal.open'],
    ['control_get', {}, 'Unknown control: undefined'],
    ['ui_call', { method: 'surface.move' }, 'Unknown ui_call method: surface.move'],
    ['open_everything', {}, 'Unknown frontend capability function: open_everything'],
  ])('%s %j is refused with %j', async (name, args, error) => {
    await expect(call(name, args)).rejects.toThrow(error);
  });

  it('renders the panel as markdown and the chips from JSON; clear removes them', async () => {
    await expect(call('surface_render', { surface: 'chat.panel', target: T, content: '# Notes' })).resolves.toEqual({ ok: true });
    expect(useSurfaceStore.getState().panels[T]).toEqual({ type: 'markdown', value: '# Notes' });
    await call('surface_render', { surface: 'chat.prompt', target: T, content: JSON.stringify([{ title: 'Ship it' }]) });
    expect(useSurfaceStore.getState().chips[T]).toEqual([{ title: 'Ship it' }]);
    await call('surface_clear', { surface: 'chat.prompt', target: T });
    await call('surface_clear', { surface: 'chat.panel', target: T });
    expect(useSurfaceStore.getState()).toMatchObject({ panels: {}, chips: {} });
  });
});

describe('todo.status', () => {
  it.each([['"DONE"'], ['DONE']])('the value %s sets DONE, after the user agreed', async (value) => {
    await expect(call('control_set', { control: 'todo.status', target: T, value })).resolves.toEqual({ ok: true });
    expect(ask).toHaveBeenCalledTimes(1);
    expect(updateStatus).toHaveBeenCalledWith(T, 'DONE');
  });

  it('a rejected change is the answer\'s failure, not a success', async () => {
    updateStatus.mockRejectedValue(new Error('Injected failure'));
    const sent: unknown[] = [];
    await answerAgentRequest(
      { requestId: 'r1', agentId: 'a1', edgeId: 'e1', functionName: 'control_set', args: { control: 'todo.status', target: T, value: 'DONE' } },
      (m) => sent.push(m),
      ctx,
    );
    expect(sent).toEqual([{ type: 'FUNCTION_CALL_RESULT_AGENT', payload: { agentId: 'a1', requestId: 'r1', edgeId: 'e1', success: false, error: 'Injected failure' } }]);
  });

  it('a declined question changes nothing; an unknown status is refused before asking', async () => {
    ask.mockResolvedValue(false);
    await expect(call('control_set', { control: 'todo.status', target: T, value: 'DONE' })).rejects.toThrow('The user declined the status change');
    await expect(call('control_set', { control: 'todo.status', target: T, value: 'FINISHED' })).rejects.toThrow('Invalid todo status: FINISHED');
    expect(updateStatus).not.toHaveBeenCalled();
    expect(ask).toHaveBeenCalledTimes(1);
  });

  it('get reads the cached status', async () => {
    await expect(call('control_get', { control: 'todo.status', target: T })).resolves.toEqual({ value: null });
    queryClient().setQueryData(todoQuery(T).queryKey, { id: T, status: 'RUNNING', messages: [] } as never);
    await expect(call('control_get', { control: 'todo.status', target: T })).resolves.toEqual({ value: 'RUNNING' });
  });
});

describe('todo.open and block.focus', () => {
  it('opens the todo over the active view and reads it back', async () => {
    await call('control_set', { control: 'todo.open', target: T, value: true });
    expect(go).toHaveBeenCalledWith(`/t/${T}`, false);
    useWorkspaceStore.setState({ activeTodoId: T });
    await expect(call('control_get', { control: 'todo.open', target: T })).resolves.toEqual({ value: T });
  });

  it('without an active view the open is refused', async () => {
    useWorkspaceStore.setState({ activeViewId: null });
    await expect(call('control_set', { control: 'todo.open', target: T, value: 'true' })).rejects.toThrow('todo.open.set requires an active viewId');
  });

  it('focuses a block and reads it back', async () => {
    await call('control_set', { control: 'block.focus', target: 'b1', value: 'b1' });
    await expect(call('control_get', { control: 'block.focus', target: 'b1' })).resolves.toEqual({ value: 'b1' });
  });
});

describe('chips', () => {
  it('an object whose items hold a blank title and an urgent one yields one chip without a priority', () => {
    expect(parseChips({ items: [{ title: '   ' }, { title: ' Fix the build ', priority: 'urgent' }] })).toEqual([{ title: 'Fix the build' }]);
  });

  it.each([
    ['not json', []],
    ['{"items": 3}', []],
    [[1, 'x', null, { body: 'no title' }], []],
    [[{ title: 'A\nsecond line', priority: 'high', categories: ['', 'ops', 4] }], [{ title: 'A', priority: 'high', categories: ['ops'] }]],
    [[{ title: 'B', categories: [' '] }], [{ title: 'B' }]],
  ])('%j gives %j', (content, chips) => {
    expect(parseChips(content)).toEqual(chips);
  });
});

describe('ui_call surface.open', () => {
  const open = (params: Record<string, unknown>) => call('ui_call', { method: 'surface.open', params });
  const handle = (over: Partial<TodoViewHandle> = {}): TodoViewHandle => {
    let view: string | null = null;
    return { place: 'window', currentView: () => view, showView: (v) => (view = v), closePanel: () => (view = null), hasTerminal: () => false, ...over };
  };

  it.each([
    [{ kind: 'window' }, 'ref is required'],
    [{ kind: 'window', ref: 'nonsense' }, 'not a ref: nonsense'],
    [{ kind: 'overlay', ref: 'https://example.org' }, 'only a todo can be opened as an overlay'],
    [{ kind: 'panel' }, 'id (the todo) is required for a panel'],
    [{ kind: 'panel', id: T }, 'view is required for a panel: changes|agents|preview|browser|terminal'],
    [{ kind: 'shelf', ref: T }, 'Unknown surface kind: shelf'],
    [{ kind: 'card', ref: T }, 'no project board is open in this frontend'],
  ])('%j fails with %j', async (params, error) => {
    await expect(open(params)).rejects.toThrow(error);
  });

  it('opens a window, says it created it, and the second open says not', async () => {
    await expect(open({ kind: 'window', ref: T })).resolves.toEqual({ kind: 'window', id: T, created: true });
    await expect(open({ kind: 'window', ref: T })).resolves.toEqual({ kind: 'window', id: T, created: false });
    await expect(open({ kind: 'overlay', ref: T })).rejects.toThrow(`${T} is already open as 'window'`);
  });

  it('a pinned 2 x 2 grid with four windows refuses another', async () => {
    useWindowLayoutStore.getState().setGrid({ cols: 2, rows: 2 });
    for (let i = 1; i <= 4; i++) await open({ kind: 'window', ref: todo(i) });
    await expect(open({ kind: 'window', ref: todo(5) })).rejects.toThrow('no free window slot in the current grid');
  });

  it('on a narrow screen only connect and stream windows float', async () => {
    Object.defineProperty(window, 'innerWidth', { value: 500, configurable: true });
    await expect(open({ kind: 'window', ref: T })).rejects.toThrow('unsupported: floating windows are not available on mobile');
    await expect(open({ kind: 'window', ref: 'connect:dev/ssh' })).resolves.toMatchObject({ created: true });
  });

  it('a panel of a docked todo is refused; of a shown one it switches the view', async () => {
    const off = registerTodoView(T, handle());
    await open({ kind: 'window', ref: T });
    useChatWindowStore.getState().dock(T);
    await expect(open({ kind: 'panel', id: T, view: 'browser' })).rejects.toThrow(`Todo ${T} is not open in this frontend`);
    useChatWindowStore.getState().open(T, V, '');
    await expect(open({ kind: 'panel', id: T, view: 'changes' })).resolves.toEqual({ kind: 'panel', id: T, created: true });
    await expect(open({ kind: 'panel', id: T, view: 'terminal' })).rejects.toThrow('No terminal session available for this todo');
    await expect(open({ kind: 'panel', id: T, view: 'files' })).rejects.toThrow('Unknown panel view: files');
    off();
  });

  it('a view that does not come up is reported with what shows instead', async () => {
    const off = registerTodoView(T, handle({ currentView: () => 'changes', showView: () => {} }));
    await open({ kind: 'window', ref: T });
    await expect(open({ kind: 'panel', id: T, view: 'agents' })).rejects.toThrow("panel 'agents' did not open (showing 'changes') — not available in this todo view");
    off();
  });
});

describe('ui_call focus, close and describe', () => {
  const ui = (method: string, params: Record<string, unknown> = {}) => call('ui_call', { method, params });

  it.each([
    ['surface.focus', { kind: 'overlay' }, 'no overlay is open'],
    ['surface.focus', { kind: 'window', id: T }, `${T} is not open in this frontend`],
    ['surface.focus', { kind: 'panel', id: T }, 'a panel is focused by opening it'],
    ['surface.focus', { kind: 'card', id: 'c' }, 'card surfaces live on the board; focus the board instead'],
    ['surface.close', { kind: 'overlay' }, 'no overlay is open'],
    ['surface.close', { kind: 'window', id: T }, `${T} has no window in this frontend`],
    ['surface.close', { kind: 'panel', id: T }, `Todo ${T} is not open in this frontend`],
  ])('%s %j fails with %j', async (method, params, error) => {
    await expect(ui(method, params)).rejects.toThrow(error);
  });

  it('describes the overlay first, then the windows, and closes a window', async () => {
    await ui('surface.open', { kind: 'window', ref: todo(1), title: 'First' });
    useWorkspaceStore.setState({ activeTodoId: T });
    const d = (await ui('ui.describe')) as { version: number; surfaces: { kind: string; id: string; focused?: boolean }[] };
    expect(d.version).toBe(2);
    expect(d.surfaces.map((s) => [s.kind, s.id, s.focused ?? false])).toEqual([
      ['overlay', '', true],
      ['window', todo(1), false],
    ]);
    await expect(ui('surface.close', { kind: 'window', id: todo(1) })).resolves.toEqual({ ok: true });
    expect(useChatWindowStore.getState().chats).toEqual([]);
  });
});

describe('asking the user', () => {
  it('without a prompt on screen the question is refused at once; with one it waits for the answer', async () => {
    const { askUser, mountAskHost, useAskStore } = await import('./stores/askStore');
    await expect(askUser({ title: 't', text: 'x' })).rejects.toThrow('The user cannot be asked on this screen');
    const unmount = mountAskHost();
    const answer = askUser({ title: 't', text: 'x' });
    useAskStore.getState().queue[0]!.answer(true);
    await expect(answer).resolves.toBe(true);
    expect(useAskStore.getState().queue).toEqual([]);
    unmount();
  });
});

describe('the registry-only window controls', () => {
  it('window.grid and window.position serve the app itself; a moved window snaps to its grid cell', async () => {
    const { controlGet, controlSet } = await import('./controls');
    await controlSet('window.grid', null, '3x1', ctx);
    expect(controlGet('window.grid', null)).toEqual({ cols: 3, rows: 1 });
    await call('ui_call', { method: 'surface.open', params: { kind: 'window', ref: todo(1) } });
    await call('ui_call', { method: 'surface.open', params: { kind: 'window', ref: todo(2) } });
    const second = controlGet('window.position', todo(2)) as { left: number; bottom: number };
    await controlSet('window.position', todo(1), { left: second.left + 30, bottom: 10 }, ctx);
    // Dropped onto the second window's cell, the two swap.
    expect(controlGet('window.position', todo(1))).toEqual(second);
    await expect(controlSet('window.grid', null, '12x1', ctx)).rejects.toThrow('window.grid needs null, "auto" or {cols, rows} (1 to 9)');
    await expect(controlSet('window.position', todo(9), { left: 0, bottom: 0 }, ctx)).rejects.toThrow(`${todo(9)} is not open in this frontend`);
  });
});
