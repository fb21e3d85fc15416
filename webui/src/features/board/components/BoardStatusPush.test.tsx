// A status push patches one todo's row in the cached lists: the board draws that row again and
// what counts it, not the other cards.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, screen, waitFor, within } from '@testing-library/react';
import { renderWithProviders } from '../../../testing/render';
import { renderCounter } from '../../../testing/renderCounter';
import { stubRpc } from '../../../testing/fakeRpc';
import type { Project, ProjectGroup, Todo } from '../../../lib/api/router';
import { patchListedTodo } from '../../../lib/api/todoLists';
import { setUserRecord } from '../../../entities/auth';
import { useUiStore } from '../stores/uiStore';
import { BoardView } from './BoardView';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const project: Project = { id: P, name: 'Launch plan', ownerId: 'u1', status: 'ACTIVE', createdAt: 0, memberCount: 1 };
const GROUPS = 12;
const groups: ProjectGroup[] = Array.from({ length: GROUPS }, (_, g) => ({ slug: `g${g}`, name: `Group ${g}`, archived: false, order: g }));
const todos: Todo[] = Array.from({ length: 300 }, (_, i) => ({
  id: `0a1b2c3d-4e5f-4a6b-9c8d-${String(i + 1).padStart(12, '0')}`,
  projectId: P,
  content: `Todo ${i + 1}`,
  status: 'TODO',
  groupTag: `g${i % GROUPS}`,
  createdAt: 0,
  lastActivityAt: 300 - i,
}));

beforeEach(() => {
  setUserRecord({ user: { id: 'u1' } });
  useUiStore.setState({ boardStatus: 'all', boardViewMode: 'board' });
});
afterEach(cleanup);

async function openBoard() {
  stubRpc({
    'todo.list': () => ({ items: todos, nextCursor: null }),
    'project.groups': () => groups,
    'project.surfaces': () => [],
    'wait.list': () => [],
    'device.list': () => [],
    'agentSettings.list': () => [],
  });
  const counter = renderCounter();
  const { queryClient } = renderWithProviders(
    counter.wrap(
      <BoardView projectId={P} project={project} readOnly={false} filters={{ searchText: '', starredOnly: false, showArchived: false, people: undefined }} isSetupAgent={() => false} />,
    ),
  );
  await screen.findByRole('region', { name: 'Group 11' });
  return { counter, queryClient };
}

// What the board draws besides the cards: drawn again on a push, it is work the push did not need.
const BESIDE_THE_CARDS = ['BoardToolbar', 'WallOptions', 'NewGroupCard', 'AddDeviceCard', 'DeviceCard', 'MastheadCard', 'ChromeCard', 'ScheduledCard', 'SurfaceCard', 'GroupMenu', 'AddTodo'];
const slugOf = (props: unknown) => (props as { group: { card: { slug: string } } }).group.card.slug;
const idOf = (props: unknown) => (props as { todo: Todo }).todo.id;

describe('a status push on the board', () => {
  // RUNNING also joins the todos seen running, which every card reads.
  it.each(['READY', 'RUNNING'] as const)('to %s draws again only the changed row and its card', async (status) => {
    const { counter, queryClient } = await openBoard();
    expect(counter.props('RowBody').length).toBeGreaterThan(GROUPS);
    const target = todos[13]!;
    counter.reset();
    act(() => patchListedTodo(queryClient, P, target.id, (r) => ({ ...r, status })));
    const card = screen.getByRole('region', { name: 'Group 1' });
    await waitFor(() => expect(within(card).getByRole('link', { name: 'Todo 14' }).closest('li')?.getAttribute('data-status')).toBe(status));
    expect(counter.props('RowBody').map(idOf)).toEqual([target.id]);
    expect(counter.props('TodoCardRow').map(idOf)).toEqual([target.id]);
    expect(counter.props('CardBody').map(slugOf)).toEqual(['g1']);
    expect(counter.props('GroupCardView').map(slugOf)).toEqual(['g1']);
    expect(BESIDE_THE_CARDS.filter((name) => counter.counts().has(name))).toEqual([]);
  });
});
