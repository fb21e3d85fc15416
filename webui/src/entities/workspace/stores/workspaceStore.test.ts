// The address-to-workspace rules, and that the store's operations only navigate.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerNavigator } from '../navigate';
import { initialWorkspace, newTodoPrefillLink, useWorkspaceStore, workspaceChange, type WorkspaceState } from './workspaceStore';

const V = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';

const go = vi.fn();
beforeEach(() => {
  useWorkspaceStore.setState({ ...initialWorkspace });
  registerNavigator(go);
  go.mockReset();
});
afterEach(() => registerNavigator(null));

const state = () => {
  const { activeTodoId, activeViewId, activePage, brandScopedViewId, onBoardRoute } = useWorkspaceStore.getState();
  return { activeTodoId, activeViewId, activePage, brandScopedViewId, onBoardRoute };
};

describe('syncPath', () => {
  // Each row starts from a workspace with a view, a todo and a page set, so "unchanged" and
  // "cleared" can be told apart.
  const start: Partial<WorkspaceState> = { activeViewId: 'default', activeTodoId: T, activePage: 'usage', brandScopedViewId: null, onBoardRoute: false };
  it.each<[string, Partial<WorkspaceState>]>([
    [`/t/${T}`, { activeTodoId: T, activeViewId: 'default', activePage: null, onBoardRoute: false }],
    ['/board', { activeViewId: '', onBoardRoute: true, activeTodoId: null, activePage: null }],
    [`/${V}/board`, { activeViewId: V, onBoardRoute: true, activeTodoId: null, activePage: null }],
    [`/${V}/brand`, { activePage: 'brand', activeViewId: V, brandScopedViewId: V, activeTodoId: null }],
    [`/${V}/new`, { activePage: 'new', activeViewId: V, brandScopedViewId: null, activeTodoId: null }],
    ['/brand', { activePage: 'brand', activeViewId: 'default', brandScopedViewId: null }],
    ['/new', { activePage: 'new', activeViewId: 'default', activeTodoId: null }],
    ['/todos', { activePage: 'registry', activeTodoId: null, activeViewId: 'default' }],
    [`/todos/${T}`, { activePage: 'registry', activeTodoId: null }],
    ['/downloads', { activePage: 'downloads' }],
    ['/plan', { activePage: 'plan' }],
    ['/coupon', { activePage: 'coupon' }],
    ['/share/abc', { activePage: 'new', activeTodoId: null }],
    ['/template/abc', { activePage: 'new' }],
    ['/default', { activeViewId: 'default', activeTodoId: null, activePage: null }],
    [`/${V}/${T}`, { activeViewId: V, activeTodoId: T, activePage: null }],
    ['/', { activeViewId: null, activeTodoId: null, activePage: null }],
    // Unknown first segments are no project to load.
    ['/shell', { activeViewId: null, activeTodoId: null, activePage: null }],
    [`/shell/${T}`, { activeViewId: null, activeTodoId: null }],
    ['/downloads/app', { activeViewId: null, activePage: null }],
    ['/claim/tok', { activeViewId: null, activeTodoId: null }],
    ['/x/new', { activeViewId: null, activePage: null }],
    ['/x/board', { activeViewId: null, onBoardRoute: false }],
    ['/t/abc', { activeViewId: null, activeTodoId: null }],
    [`/${V}/not-a-todo`, { activeViewId: V, activeTodoId: null }],
  ])('%s', (path, want) => {
    useWorkspaceStore.setState(start);
    useWorkspaceStore.getState().syncPath(path);
    expect(state()).toMatchObject(want);
    expect(useWorkspaceStore.getState().hasSyncedPath).toBe(true);
  });

  it('leaves the state untouched when nothing changes', () => {
    useWorkspaceStore.getState().syncPath('/todos');
    const before = useWorkspaceStore.getState();
    useWorkspaceStore.getState().syncPath('/todos');
    expect(useWorkspaceStore.getState()).toBe(before);
  });

  it('reads an empty path as "/"', () => {
    expect(workspaceChange('')).toEqual(workspaceChange('/'));
  });
});

describe('operations navigate, the path change feeds back', () => {
  it.each<[string, Partial<WorkspaceState>, (s: ReturnType<typeof useWorkspaceStore.getState>) => void, string]>([
    ['openTodo', {}, (s) => s.openTodo(V, T), `/t/${T}`],
    ['closeTodo with a view', { activeViewId: V }, (s) => s.closeTodo(), `/${V}`],
    ['closeTodo without one', { activeViewId: null }, (s) => s.closeTodo(), '/'],
    ['openPage new, default view', { activeViewId: 'default' }, (s) => s.openPage('new'), '/new'],
    ['openPage new, no view', { activeViewId: null }, (s) => s.openPage('new'), '/new'],
    ['openPage new, a project', { activeViewId: V }, (s) => s.openPage('new'), `/${V}/new`],
    ['openPage new, the default project', { activeViewId: V }, (s) => s.openPage('new', { defaultProjectId: V }), '/new'],
    ['openPage brand closes the page', { activeViewId: V }, (s) => s.openPage('brand'), `/${V}`],
    ['openPage registry', {}, (s) => s.openPage('registry'), '/todos'],
    ['openPage downloads', {}, (s) => s.openPage('downloads'), '/downloads'],
    ['closePage', { activeViewId: null }, (s) => s.closePage(), '/'],
  ])('%s', (_name, before, act, path) => {
    useWorkspaceStore.setState(before);
    const snapshot = state();
    act(useWorkspaceStore.getState());
    expect(go).toHaveBeenCalledExactlyOnceWith(path, false);
    if (_name !== 'openTodo') expect(state()).toEqual(snapshot);
  });

  it('openTodo keeps the view it was given', () => {
    useWorkspaceStore.getState().openTodo(V, T);
    expect(useWorkspaceStore.getState().activeViewId).toBe(V);
  });
});

describe('new-todo prefill link', () => {
  it.each([
    ['fix the tests & ship', { viewId: null }, '/new?prompt=fix%20the%20tests%20%26%20ship&animate=0'],
    ['a', { viewId: V, animate: true }, `/${V}/new?prompt=a`],
    ['a', { viewId: 'default' }, '/new?prompt=a&animate=0'],
  ])('%s %o', (text, opts, want) => {
    expect(newTodoPrefillLink(text, opts)).toBe(want);
  });
});
