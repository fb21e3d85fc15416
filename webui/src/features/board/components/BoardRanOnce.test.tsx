// A todo seen running keeps its row on its card after it stops, past the card's row limit.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc } from '../../../testing/fakeRpc';
import { queryClient } from '../../../lib/api/queryClient';
import { dispatchMessage } from '../../../lib/realtime/dispatch';
import type { Project, Todo } from '../../../lib/api/router';
import { setUserRecord } from '../../../entities/auth';
import { useUiStore } from '../../../entities/board';
import { BoardView } from './BoardView';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const project: Project = { id: P, name: 'Launch plan', ownerId: 'u1', status: 'ACTIVE', createdAt: 0, memberCount: 1 };
const todos: Todo[] = Array.from({ length: 12 }, (_, i) => ({ id: `t-${i}`, projectId: P, content: `Todo ${i}`, status: 'TODO', groupTag: null, createdAt: 0, lastActivityAt: 0 }));

beforeEach(() => {
  queryClient().clear();
  setUserRecord({ user: { id: 'u1' } });
  useUiStore.setState({ boardStatus: 'all', boardViewMode: 'board' });
  stubRpc({
    'todo.list': () => ({ items: todos, nextCursor: null }),
    'project.groups': () => [],
    'project.surfaces': () => [],
    'wait.list': () => [],
    'device.list': () => [],
    'agentSettings.list': () => [],
  });
});
afterEach(cleanup);

const push = (status: string, rev: number) => dispatchMessage({ type: 'project:status', payload: { projectId: P, todoId: 't-11', status, content: 'Todo 11', groupTag: null, lastActivityAt: rev, statusRev: rev } });

describe('a todo seen running', () => {
  it('shows beyond the row limit while it runs and after it is done; the others stay hidden', async () => {
    renderWithProviders(
      <BoardView projectId={P} project={project} readOnly={false} filters={{ searchText: '', starredOnly: false, showArchived: false, people: undefined }} isSetupAgent={() => false} />,
      queryClient(),
    );
    const card = await screen.findByRole('region', { name: 'Unsorted' });
    expect(within(card).getAllByRole('listitem')).toHaveLength(7);
    expect(within(card).queryByText('Todo 11')).toBeNull();

    push('RUNNING', 1);
    await waitFor(() => expect(within(card).getByText('Todo 11')).toBeTruthy());
    expect(within(card).getAllByRole('listitem')).toHaveLength(8);
    expect(within(card).getByRole('button', { name: '4 more' })).toBeTruthy();

    push('DONE', 2);
    await waitFor(() => expect(within(card).getByText('Todo 11').closest('li')?.getAttribute('data-status')).toBe('DONE'));
    expect(within(card).getAllByRole('listitem')).toHaveLength(8);
  });
});
