// Arguments an agent writes that would name something the manifest does not: every one is refused
// before it reaches an address, a store or the backend, and nothing on the screen moves.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { registerNavigator, useWorkspaceStore } from '../../entities/workspace';
import { bindWindowStores } from '../windows';
import { initialLayoutState, useChatWindowStore, useWindowLayoutStore } from '../../entities/windows';
import { dispatchCapability, type CapabilityContext } from './dispatch';
import { askUser, mountAskHost, useAskStore } from './stores/askStore';
import { STATUS_ASK_MS } from './controls';
import { useSurfaceStore } from '../../entities/surfaces';

const T = '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';
const V = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const updateStatus = vi.fn<CapabilityContext['updateStatus']>();
const ask = vi.fn<CapabilityContext['ask']>();
const go = vi.fn();
const ctx: CapabilityContext = { updateStatus, ask, sleep: () => Promise.resolve() };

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
});

const HOSTILE_TODO_IDS = [
  '../../billing',
  '../../?agent=open',
  `${T}/../../billing`,
  `${T}?agent=open`,
  `${T}#x`,
  '%2e%2e%2fbilling',
  '/billing',
  'https://evil.example/',
  `${T}\n`,
  ` ${T}`,
  'javascript:alert(1)',
  '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2',
  ['x'],
  { id: T },
  42,
];

describe('hostile targets', () => {
  it.each(HOSTILE_TODO_IDS.map((t) => [JSON.stringify(t), t]))('todo.open with the target %s is refused and nothing is navigated', async (_label, target) => {
    await expect(dispatchCapability('control_set', { control: 'todo.open', target, value: true }, ctx)).rejects.toThrow();
    await expect(dispatchCapability('control_set', { control: 'todo.status', target, value: 'DONE' }, ctx)).rejects.toThrow();
    await expect(dispatchCapability('surface_render', { surface: 'chat.panel', target, content: 'x' }, ctx)).rejects.toThrow();
    await expect(dispatchCapability('surface_render', { surface: 'chat.prompt', target, content: '[]' }, ctx)).rejects.toThrow();
    await expect(dispatchCapability('ui_call', { method: 'surface.open', params: { kind: 'panel', id: target, view: 'changes' } }, ctx)).rejects.toThrow();
    // A reference is read on its trimmed text: padding around a real id opens that id, nothing else.
    const overlay = dispatchCapability('ui_call', { method: 'surface.open', params: { kind: 'overlay', ref: target } }, ctx);
    if (typeof target === 'string' && target.trim() === T) await overlay;
    else await expect(overlay).rejects.toThrow();
    for (const [path] of go.mock.calls) expect(path).toBe(`/t/${T}`);
    expect(ask).not.toHaveBeenCalled();
    expect(updateStatus).not.toHaveBeenCalled();
    expect(useSurfaceStore.getState()).toMatchObject({ panels: {}, chips: {} });
  });

  it.each(['../x', 'a/b', '', ' b', 'b\nc', 'x'.repeat(200)])('block.focus with the block %j is refused', async (value) => {
    if (value === '') return expect(dispatchCapability('control_set', { control: 'block.focus', value }, ctx)).resolves.toEqual({ ok: true });
    await expect(dispatchCapability('control_set', { control: 'block.focus', value }, ctx)).rejects.toThrow('block.focus needs a block id');
    expect(useSurfaceStore.getState().focusedBlockId).toBeNull();
  });

  it('the same calls with real ids still work: the todo opens, the panel renders', async () => {
    await expect(dispatchCapability('control_set', { control: 'todo.open', target: T, value: true }, ctx)).resolves.toEqual({ ok: true });
    expect(go.mock.calls[0]?.[0]).toBe(`/t/${T}`);
    await dispatchCapability('surface_render', { surface: 'chat.panel', target: T, content: '# Notes' }, ctx);
    expect(useSurfaceStore.getState().panels[T]).toEqual({ type: 'markdown', value: '# Notes' });
    await expect(dispatchCapability('control_set', { control: 'block.focus', value: 'blk_1:a-b.c' }, ctx)).resolves.toEqual({ ok: true });
  });

  it('the workspace itself refuses to put anything but a todo id into the address', () => {
    expect(() => useWorkspaceStore.getState().openTodo(V, '../../billing')).toThrow('Not a todo id');
    expect(go).not.toHaveBeenCalled();
  });
});

describe('the status question', () => {
  it('answers the agent "timed out" when the user does not answer, and takes the question away', async () => {
    vi.useFakeTimers();
    const unmount = mountAskHost();
    try {
      const asked = dispatchCapability('control_set', { control: 'todo.status', target: T, value: 'DONE' }, { ...ctx, ask: askUser });
      const outcome = asked.then(
        () => 'resolved',
        (e: Error) => e.message,
      );
      expect(useAskStore.getState().queue).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(STATUS_ASK_MS + 1);
      await expect(outcome).resolves.toMatch(/^Timed out: the user did not answer within 60 s/);
      expect(useAskStore.getState().queue).toHaveLength(0);
      expect(updateStatus).not.toHaveBeenCalled();
    } finally {
      unmount();
      vi.useRealTimers();
    }
  });

  it('answers "declined" at once when the user says no', async () => {
    const unmount = mountAskHost();
    try {
      const asked = dispatchCapability('control_set', { control: 'todo.status', target: T, value: 'DONE' }, { ...ctx, ask: askUser });
      useAskStore.getState().queue[0]!.answer(false);
      await expect(asked).rejects.toThrow('The user declined the status change');
      expect(updateStatus).not.toHaveBeenCalled();
    } finally {
      unmount();
    }
  });
});
