// Landing or application, the greeting, and who sees a todo's address.
import { describe, expect, it } from 'vitest';
import { greeting, showsApplication } from './landing';
import { todoPhase, type TodoPhaseInput } from './todoPhase';
import { initialWorkspace } from '../stores/workspaceStore';

describe('landing or application', () => {
  it.each([
    ['a visitor at "/"', false, false, {}, false],
    ['a registered user at "/"', true, false, {}, true],
    ['"/shell"', false, true, {}, true],
    ['a visitor on "/board"', false, false, { onBoardRoute: true, activeViewId: '' }, true],
    ['a visitor with a todo open', false, false, { activeTodoId: 't' }, true],
    ['a visitor on a page', false, false, { activePage: 'downloads' as const }, true],
    ['a visitor on a view', false, false, { activeViewId: 'default' }, true],
  ])('%s', (_n, registered, forceShell, ws, want) => {
    expect(showsApplication({ registered, forceShell, workspace: { ...initialWorkspace, ...ws } })).toBe(want);
  });

  it.each([
    [{ name: 'Ada Lovelace' }, 'What are we solving, Ada?'],
    [{ name: '  Grace  ' }, 'What are we solving, Grace?'],
    [{ name: '' }, 'What are we solving, boss?'],
    [{ name: 'Ada', isAnonymous: true }, 'What are we solving, boss?'],
    [null, 'What are we solving, boss?'],
  ])('greets %o', (user, want) => expect(greeting(user)).toBe(want));
});

describe('who sees a todo path', () => {
  const base: TodoPhaseInput = {
    todoPath: true,
    claimSeedId: null,
    currentViewId: null,
    todo: { loading: false, failed: false, projectId: 'p1' },
    sessionLoading: false,
    signedIn: true,
    projects: { loading: false, ids: ['p1'] },
  };
  it.each<[string, Partial<TodoPhaseInput>, string, string | null]>([
    ['not a todo path', { todoPath: false }, 'shell', null],
    ['the claimed project', { claimSeedId: 'seed', todo: { loading: false, failed: false, projectId: 'seed' }, projects: { loading: false, ids: [] } }, 'shell', 'seed'],
    ['claim, todo loading', { claimSeedId: 'seed', todo: { loading: true, failed: false, projectId: null } }, 'resolving', null],
    ['the current view', { currentViewId: 'v', todo: { loading: false, failed: false, projectId: 'v' }, signedIn: false }, 'shell', 'v'],
    ['current view, todo loading', { currentViewId: 'v', todo: { loading: true, failed: false, projectId: null } }, 'resolving', null],
    ['another view: falls through to ownership', { currentViewId: 'v' }, 'shell', 'p1'],
    ['session loading', { sessionLoading: true }, 'resolving', null],
    ['not signed in', { signedIn: false }, 'guest', null],
    ['todo failed to load', { todo: { loading: false, failed: true, projectId: null } }, 'shell', null],
    ['projects loading', { projects: { loading: true, ids: [] } }, 'resolving', null],
    ['own project', {}, 'shell', 'p1'],
    ["someone else's project", { projects: { loading: false, ids: ['p2'] } }, 'guest', null],
  ])('%s', (_n, over, phase, viewId) => {
    expect(todoPhase({ ...base, ...over })).toEqual({ phase, viewId });
  });
});
