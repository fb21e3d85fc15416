// The board as a user meets it, against scripted RPC answers.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc, type RpcHandlers } from '../../../testing/fakeRpc';
import type { Project, ProjectGroup, Todo } from '../../../lib/api/router';
import { setUserRecord } from '../../../entities/auth';
import { useUiStore } from '../../../entities/board';
import { initialLayoutState, useChatWindowStore, useWindowLayoutStore } from '../../../entities/windows';
import { BoardView } from './BoardView';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const project: Project = { id: P, name: 'Launch plan', ownerId: 'u1', status: 'ACTIVE', createdAt: 0, memberCount: 1 };
let n = 0;
const todo = (groupTag: string | null, extra: Partial<Todo> = {}): Todo => ({
  id: `0a1b2c3d-4e5f-4a6b-9c8d-${String(++n).padStart(12, '0')}`,
  projectId: P,
  content: `Todo ${n}`,
  status: 'TODO',
  groupTag,
  createdAt: 0,
  lastActivityAt: 0,
  ...extra,
});
const group = (slug: string, extra: Partial<ProjectGroup> = {}): ProjectGroup => ({ slug, name: slug, archived: false, order: 0, ...extra });

function open(todos: Todo[], groups: ProjectGroup[], more: RpcHandlers = {}) {
  const rpc = stubRpc({
    'todo.list': () => ({ items: todos, nextCursor: null }),
    'project.groups': () => groups,
    'project.surfaces': () => [],
    'wait.list': () => [],
    'device.list': () => [],
    'agentSettings.list': () => [],
    ...more,
  });
  renderWithProviders(
    <BoardView projectId={P} project={project} readOnly={false} filters={{ searchText: '', starredOnly: false, showArchived: false, people: undefined }} isSetupAgent={() => false} />,
  );
  return rpc;
}

beforeEach(() => {
  setUserRecord({ user: { id: 'u1' } });
  useUiStore.setState({ boardStatus: 'all', boardViewMode: 'board' });
});
afterEach(cleanup);

describe('board view', () => {
  it('a group of 15 shows 8 rows and "7 more", then all of them and "less"', async () => {
    open(Array.from({ length: 15 }, () => todo('web')), [group('web', { name: 'Website' })]);
    const card = await screen.findByRole('region', { name: 'Website' });
    expect(within(card).getAllByRole('listitem')).toHaveLength(8);
    const user = userEvent.setup();
    await user.click(within(card).getByRole('button', { name: '7 more' }));
    expect(within(card).getAllByRole('listitem')).toHaveLength(15);
    await user.click(within(card).getByRole('button', { name: 'less' }));
    expect(within(card).getAllByRole('listitem')).toHaveLength(8);
  });

  it('"Reorder cards" is offered with two reorderable groups, not when one of two is pinned', async () => {
    open([todo('a')], [group('a'), group('b', { pinned: true })]);
    await screen.findByRole('region', { name: 'a' });
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Wall options' }));
    expect((await screen.findByRole('menuitem', { name: 'Reorder cards' })).getAttribute('aria-disabled')).toBe('true');
    expect(screen.queryByRole('menuitem', { name: 'The big red button' })).toBeNull();
    cleanup();
    open(Array.from({ length: 20 }, () => todo('a')), [group('a'), group('b')]);
    await screen.findByRole('region', { name: 'a' });
    await user.click(screen.getByRole('button', { name: 'Wall options' }));
    expect((await screen.findByRole('menuitem', { name: 'Reorder cards' })).getAttribute('aria-disabled')).toBeNull();
    expect(screen.getByRole('menuitem', { name: 'The big red button' })).toBeTruthy();
  });

  it('auto-grouping 1,001 ungrouped todos stops before asking the service', async () => {
    const rpc = open(Array.from({ length: 1001 }, () => todo(null, { content: 'Fix the website' })), [group('web')]);
    const unsorted = await screen.findByRole('region', { name: 'Unsorted' });
    const user = userEvent.setup();
    await user.click(within(unsorted).getByRole('button', { name: 'Group options: Unsorted' }));
    await user.click(await screen.findByRole('menuitem', { name: 'Auto-group loaded TODOs' }));
    const { useToastStore } = await import('../../../components/ui/toast');
    await waitFor(() => expect(useToastStore.getState().notices.map((t) => t.title)).toContain('Categorize up to 1,000 tasks at a time.'));
    expect(rpc.calls.some((c) => c.path === 'project.suggestGroups')).toBe(false);
  });
});

describe('windows from the board', () => {
  it('Shift+click on a todo and "Open" on an agent’s card open them as floating windows', async () => {
    sessionStorage.clear();
    useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, closed: [] });
    useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1600, height: 900 } });
    const t = todo('web', { content: 'Check the invoices' });
    const connect = { id: 'connect-gh-1', ref: 'connect:dev-1/gh', title: 'Connect GitHub' };
    open([t], [group('web', { name: 'Website' })], { 'project.surfaces': () => [connect] });
    const card = await screen.findByRole('region', { name: 'Website' });
    fireEvent.click(within(card).getByRole('link', { name: 'Check the invoices' }), { shiftKey: true });
    expect(useChatWindowStore.getState().chats.map((c) => [c.ref, c.viewId])).toEqual([[t.id, P]]);
    fireEvent.click(await screen.findByRole('button', { name: 'Open Connect GitHub' }));
    expect(useChatWindowStore.getState().chats.map((c) => c.ref)).toEqual([t.id, 'connect:dev-1/gh']);
  });
});

describe('a claim preview', () => {
  it('opening a proposal opens the claim dialog instead of the todo', async () => {
    const { useClaimStore } = await import('../../../entities/projects');
    useClaimStore.setState({ claim: { token: 't', seedProjectId: P, name: 'Launch plan', gift: null, activationPackage: null }, dialogOpen: false });
    open([todo(null, { status: 'PROPOSED', content: 'Write a launch post' })], []);
    const user = userEvent.setup();
    await user.click(await screen.findByRole('link', { name: 'Write a launch post' }));
    expect(useClaimStore.getState().dialogOpen).toBe(true);
    useClaimStore.setState({ claim: null, dialogOpen: false });
  });
});
