// What covers the side panel's place (the brand agent's todo shows the project's brand, a todo
// with a surface of its own shows that), and the page's hold on the todo's floating window,
// which going back lets go of.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc, type RpcHandlers } from '../../../testing/fakeRpc';
import type { TodoDetail } from '../../../lib/api/router';
import { setUserRecord } from '../../../entities/auth';
import { FloatingWindows } from '../../windows';
import { initialLayoutState, isWindowHeld, useChatWindowStore, useWindowLayoutStore } from '../../../entities/windows';
import { useCollectedPanelStore } from '../stores/collectedPanelStore';
import { TodoPage } from './TodoPage';
import { FakeIntersectionObserver, FakeResizeObserver } from '../../../testing/observers';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const BRAND = 'b7d0dc6b-70c1-4616-bcfd-d5917be0af0b';
let width = 1200;

const todo = (extra: Partial<TodoDetail> = {}): TodoDetail => ({
  id: T,
  projectId: P,
  content: 'Refine the brand voice',
  status: 'RUNNING',
  createdAt: 0,
  lastActivityAt: 0,
  messages: [{ id: 'm1', role: 'user', content: 'Go', blocks: [] }],
  messageIds: ['m1'],
  fileChanges: [{ path: 'notes/voice.md', originalContent: 'a\n', modifiedContent: 'b\n' }],
  ...extra,
});

function open(t: TodoDetail, more: RpcHandlers = {}, props: Partial<Parameters<typeof TodoPage>[0]> = {}) {
  stubRpc({
    'todo.get': () => t,
    'todo.subscribe': () => t,
    'context.getSummaries': () => [],
    'agentSettings.getGlobal': () => ({ embeddedBrowser: false }),
    'agentSettings.list': () => [
      { id: BRAND, name: 'Brand Agent', isBrandAgent: true },
      { id: 'plain', name: 'Quellmoth Agent', isDefault: true },
    ],
    'businessContext.get': () => ({ name: 'Northwind Coffee', description: 'Roasts beans for offices', brandVoice: 'Warm, plain, a little dry.' }),
    ...more,
  });
  return renderWithProviders(<TodoPage viewId={P} todoId={T} {...props} />);
}

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => width });
  setUserRecord({ user: { id: 'u1' }, settings: {} });
  sessionStorage.clear();
  useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, closed: [] });
  useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1600, height: 900 } });
  width = 1200;
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('replacement content', () => {
  it.each([1200, 500])('the brand agent’s todo shows the project’s brand where the panel was (width %i); the side views step aside', async (w) => {
    width = w;
    open(todo({ agentSettingsId: BRAND }));
    const brand = await screen.findByRole('region', { name: 'Brand' });
    expect(await within(brand).findByText('Northwind Coffee')).toBeTruthy();
    expect(within(brand).getByText('Warm, plain, a little dry.')).toBeTruthy();
    act(() => useCollectedPanelStore.getState().setView(T, 'changes'));
    expect(screen.queryByRole('region', { name: 'Changes' })).toBeNull();
    for (const name of ['Open side panel', 'Hide side panel', 'Expand side panel', 'Close side panel']) expect(screen.queryByRole('button', { name })).toBeNull();
    expect(screen.getByRole('log', { name: 'Chat' })).toBeTruthy();
  });

  it('a project without a brand yet says so; another agent’s todo keeps its side panel', async () => {
    open(todo({ agentSettingsId: BRAND }), { 'businessContext.get': () => null });
    expect(await screen.findByText(/No brand set up for this project yet/)).toBeTruthy();
    cleanup();
    open(todo({ agentSettingsId: 'plain' }));
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Open side panel' }));
    expect(await screen.findByRole('region', { name: 'Changes' })).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'Brand' })).toBeNull();
  });

  it('a surface of the todo’s own is drawn as markdown text, never as HTML', async () => {
    open(todo({ surface: '## Plan\n\n<img src=x onerror=alert(1)> **Ship** it' }));
    const surface = await screen.findByRole('region', { name: 'From the agent' });
    // The surface is drawn a block at a time: the paragraph may follow the heading a task later.
    expect(await within(surface).findByRole('heading', { name: 'Plan' })).toBeTruthy();
    expect((await within(surface).findByText('Ship')).tagName).toBe('STRONG');
    expect(surface.querySelector('img')).toBeNull();
  });
});

describe('the todo’s floating window', () => {
  it('is left out while the page shows the todo, and back lets go of it before the back action runs', async () => {
    // An embedding's own back action, which leaves the page where it is.
    let heldAtBack: boolean | null = null;
    useChatWindowStore.getState().open(T, P, 'Refine the brand voice');
    const onBack = () => {
      heldAtBack = isWindowHeld(T);
    };
    stubRpc({ 'todo.get': () => todo(), 'todo.subscribe': () => todo(), 'context.getSummaries': () => [], 'agentSettings.getGlobal': () => ({ embeddedBrowser: false }), 'agentSettings.list': () => [] });
    renderWithProviders(
      <>
        <FloatingWindows />
        <TodoPage viewId={P} todoId={T} onBack={onBack} />
      </>,
    );
    await screen.findByRole('log', { name: 'Chat' });
    expect(screen.queryByRole('dialog', { name: 'Refine the brand voice' })).toBeNull();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Back to board' }));
    expect(heldAtBack).toBe(false);
    expect(await screen.findByRole('dialog', { name: 'Refine the brand voice' })).toBeTruthy();
    expect(useChatWindowStore.getState().chats.map((c) => c.ref)).toEqual([T]);
  });

  it('a page inside a floating window does not hold it', async () => {
    useChatWindowStore.getState().open(T, P, 'Refine the brand voice');
    stubRpc({ 'todo.get': () => todo(), 'todo.subscribe': () => todo(), 'context.getSummaries': () => [], 'agentSettings.getGlobal': () => ({ embeddedBrowser: false }), 'agentSettings.list': () => [] });
    renderWithProviders(
      <>
        <FloatingWindows />
        <TodoPage viewId={P} todoId={T} insideFloatingWindow compact />
      </>,
    );
    await screen.findByRole('log', { name: 'Chat' });
    expect(screen.getByRole('dialog', { name: 'Refine the brand voice' })).toBeTruthy();
  });
});
