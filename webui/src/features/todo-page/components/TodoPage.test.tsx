// The todo page against scripted RPC answers: which side view shows, its fallbacks, the narrow
// layout's actions, and the acknowledgement of a finished todo only while the page is visible.
import { useCallback, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc, type RpcHandlers } from '../../../testing/fakeRpc';
import type { TodoDetail } from '../../../lib/api/router';
import { setUserRecord } from '../../../entities/auth';
import { browserTabsStore } from '../../browser';
import { useCollectedPanelStore } from '../stores/collectedPanelStore';
import { TodoPage, type PanelActions } from './TodoPage';
import { todoView } from '../../capabilities';
import { FakeIntersectionObserver, FakeResizeObserver } from '../../../testing/observers';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
let width = 1200;

const todo = (extra: Partial<TodoDetail> = {}): TodoDetail => ({
  id: T,
  projectId: P,
  content: 'Survey the pricing pages',
  status: 'RUNNING',
  createdAt: 0,
  lastActivityAt: 0,
  messages: [{ id: 'm1', role: 'user', content: 'Go', blocks: [] }],
  messageIds: ['m1'],
  ...extra,
});
const changed = { fileChanges: [{ path: 'notes/pricing.md', originalContent: 'a\n', modifiedContent: 'a\nb\nc\n' }] };

function open(t: TodoDetail, more: RpcHandlers = {}, props: Partial<Parameters<typeof TodoPage>[0]> = {}) {
  const rpc = stubRpc({
    'todo.get': () => t,
    'todo.subscribe': () => t,
    'context.getSummaries': () => [],
    'agentSettings.getGlobal': () => ({ embeddedBrowser: false }),
    'agentSettings.list': () => [],
    'todo.updateStatus': (input) => ({ ...t, status: (input as { status: string }).status }),
    ...more,
  });
  renderWithProviders(<TodoPage viewId={P} todoId={T} {...props} />);
  return rpc;
}

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => width });
  setUserRecord({ user: { id: 'u1' }, settings: {} });
  width = 1200;
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
});

describe('todo page', () => {
  it('a stored view that is no longer available falls back: "terminal" without a target shows the changes', async () => {
    open(todo(changed));
    await screen.findByRole('log', { name: 'Chat' });
    act(() => useCollectedPanelStore.getState().setView(T, 'terminal'));
    const changes = await screen.findByRole('region', { name: 'Changes' });
    expect(within(changes).getByRole('heading').textContent).toBe('Changes · 1 file');
    expect(within(changes).getByRole('button', { name: 'Refresh from disk' })).toBeTruthy();
    const tabs = screen.getByRole('navigation', { name: 'Side panel views' });
    expect(within(tabs).getByRole('button', { name: /Changes/ }).textContent).toBe('Changes+2 −0');
    expect(screen.getByRole('button', { name: 'Hide side panel' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('agents reach the shown side panel through its capability handle, which goes with the page', async () => {
    open(todo(changed));
    await screen.findByRole('log', { name: 'Chat' });
    const handle = todoView(T);
    expect(handle?.place).toBe('overlay');
    act(() => handle!.showView('changes'));
    await screen.findByRole('region', { name: 'Changes' });
    expect(handle!.currentView()).toBe('changes');
    act(() => handle!.closePanel());
    await waitFor(() => expect(handle!.currentView()).toBe(null));
    cleanup();
    expect(todoView(T)).toBe(null);
  });

  it('opening the panel on a todo without previews, changes or sub-todos opens the browser at about:blank', async () => {
    open(todo());
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Open side panel' }));
    expect(useCollectedPanelStore.getState().entries[T]?.view).toBe('browser');
    expect(browserTabsStore.getState().entries[T]?.requested).toBe(true);
    expect(browserTabsStore.getState().entries[T]?.tabs[0]?.url).toBe('about:blank');
    await screen.findByRole('toolbar', { name: 'Browser toolbar' });
  });

  it('the default view prefers previews, then changes; dismissing the last preview falls back', async () => {
    const preview = { id: 'a1', role: 'assistant', content: '', blocks: [{ id: 'b1', type: 'show', url: 'https://demo.test/', title: 'Demo', generationCompleted: true }] };
    open(todo({ ...changed, messages: [{ id: 'm1', role: 'user', content: 'Go', blocks: [] }, preview], messageIds: ['m1', 'a1'] }));
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Open side panel' }));
    const tabs = screen.getByRole('navigation', { name: 'Side panel views' });
    await user.click(within(tabs).getByRole('button', { name: 'Close Demo' }));
    await screen.findByRole('region', { name: 'Changes' });
    expect(useCollectedPanelStore.getState().entries[T]?.view).toBe('preview');
  });

  it('a READY todo in a hidden window is acknowledged only once the window shows', async () => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    const rpc = open(todo({ status: 'READY' }));
    await screen.findByRole('log', { name: 'Chat' });
    await new Promise((r) => setTimeout(r, 50));
    expect(rpc.calls.filter((c) => c.path === 'todo.updateStatus')).toEqual([]);
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    await waitFor(() => expect(rpc.calls.filter((c) => c.path === 'todo.updateStatus').map((c) => c.input)).toEqual([{ todoId: T, status: 'READY_CHECKED' }]));
  });

  it('narrow: "Close side panel" resets the stored view, so the next opening uses the default view', async () => {
    width = 500;
    open(todo(changed));
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Open side panel' }));
    await screen.findByRole('region', { name: 'Changes' });
    await user.click(screen.getByRole('button', { name: 'Expand side panel' }));
    expect(screen.getByRole('button', { name: 'Shrink side panel' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Shrink side panel' }));
    await user.click(screen.getByRole('button', { name: 'Close side panel' }));
    expect(useCollectedPanelStore.getState().entries[T]?.view ?? null).toBeNull();
    expect(screen.getByRole('button', { name: 'Open side panel' })).toBeTruthy();
  });

  it('compact with a panel-actions callback: the embedding shows the actions, the header none', async () => {
    // The embedding keeps the actions in its own state, as a host screen would. Actions handed
    // over anew on every render would make the two re-render each other without end: past a
    // bound the host stops taking them, so such a fault fails the test instead of hanging it.
    let handed = 0;
    function Host() {
      const [actions, setActions] = useState<PanelActions['actions']>([]);
      const got = useCallback((a: PanelActions) => {
        if (++handed <= 50) setActions(a.actions);
      }, []);
      return (
        <>
          <nav aria-label="Host">
            {actions.map((a) => (
              <button key={a.label} type="button" onClick={a.run}>
                {a.label}
              </button>
            ))}
          </nav>
          <TodoPage viewId={P} todoId={T} compact onPanelActions={got} />
        </>
      );
    }
    stubRpc({
      'todo.get': () => todo(changed),
      'todo.subscribe': () => todo(changed),
      'context.getSummaries': () => [],
      'agentSettings.getGlobal': () => ({ embeddedBrowser: false }),
      'agentSettings.list': () => [],
    });
    renderWithProviders(<Host />);
    const host = await screen.findByRole('navigation', { name: 'Host' });
    const user = userEvent.setup();
    await user.click(await within(host).findByRole('button', { name: 'Open side panel' }));
    await screen.findByRole('region', { name: 'Changes' });
    expect(within(host).getAllByRole('button').map((b) => b.textContent)).toEqual(['Expand side panel', 'Close side panel']);
    expect(screen.getAllByRole('button', { name: /side panel/ }).every((b) => host.contains(b))).toBe(true);
    expect(handed).toBeLessThan(50);
  });

  it('a todo that is not there shows "TODO chat not found"; a failed load its message and "Reload Page"', async () => {
    open(todo(), { 'todo.get': () => null });
    const box = await screen.findByRole('alert', { name: 'TODO chat not found' });
    expect(within(box).getAllByRole('button').map((b) => b.textContent)).toEqual(['Return to Home']);
    cleanup();
    open(todo(), {
      'todo.get': () => {
        throw new Error('The todo service is down');
      },
    });
    const failed = await screen.findByRole('alert');
    expect(failed.textContent).toContain('The todo service is down');
    expect(within(failed).getAllByRole('button').map((b) => b.textContent)).toEqual(['Return to Home', 'Reload Page']);
  });
});
