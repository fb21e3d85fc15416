// The agent's suggestion chips on the todo page: shown under the composer only while the agent is
// idle and only on their own todo; a picked chip starts a todo of its own and opens it.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc } from '../../../testing/fakeRpc';
import { FakeIntersectionObserver, FakeResizeObserver } from '../../../testing/observers';
import type { TodoDetail, TodoStatus } from '../../../lib/api/router';
import { setUserRecord } from '../../../entities/auth';
import { dispatchCapability } from '../../capabilities';
import { todoQuery } from '../../../entities/todos';
import { registerNavigator } from '../../../entities/workspace';
import { useToastStore } from '../../../components/ui/toast';
import { TodoPage } from './TodoPage';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const OTHER = '0a1b2c3d-4e5f-4a6b-9c8d-000000000002';
const AGENT = 'agent-research';

const todo = (status: TodoStatus): TodoDetail => ({
  id: T,
  projectId: P,
  agentSettingsId: AGENT,
  content: 'Survey the pricing pages',
  status,
  createdAt: 0,
  lastActivityAt: 0,
  messages: [{ id: 'm1', role: 'user', content: 'Go', blocks: [] }],
  messageIds: ['m1'],
});

const agentChips = (chips: unknown[], target = T) =>
  chips.length ? dispatchCapability('surface_render', { surface: 'chat.prompt', target, content: chips }) : dispatchCapability('surface_clear', { surface: 'chat.prompt', target });

function open(status: TodoStatus, createTodo: (input: unknown) => unknown = (input) => ({ id: (input as { todoId: string }).todoId })) {
  const rpc = stubRpc({
    'todo.get': () => todo(status),
    'todo.subscribe': () => todo(status),
    'context.getSummaries': () => [],
    'agentSettings.getGlobal': () => ({ embeddedBrowser: false }),
    'agentSettings.list': () => [],
    'todo.updateStatus': () => todo(status),
    'project.createTodo': createTodo,
  });
  const { queryClient: client } = renderWithProviders(<TodoPage viewId={P} todoId={T} />);
  return { rpc, client };
}

const chipList = () => screen.queryByRole('list', { name: 'Suggestions from the agent' });
let visited: string[];

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
  setUserRecord({ user: { id: 'u1' }, settings: {} });
  useToastStore.setState({ notices: [] });
  visited = [];
  registerNavigator((path) => visited.push(path));
});
afterEach(async () => {
  cleanup();
  vi.unstubAllGlobals();
  registerNavigator(null);
  await agentChips([], T);
  await agentChips([], OTHER);
});

describe('suggestion chips on the todo page', () => {
  it('show under the composer while the agent is idle, hide while a turn runs, and never on another todo', async () => {
    const { client } = open('READY');
    await screen.findByRole('textbox', { name: 'Message' });
    await act(() => agentChips([{ title: 'Draft the summary' }, { title: '  Compare plans \nsecond line', priority: 'urgent' }]));
    await act(() => agentChips([{ title: 'Not for this todo' }], OTHER));
    const list = await waitFor(() => chipList()!);
    expect(within(list).getAllByRole('button').map((b) => b.textContent)).toEqual(['Draft the summary', 'Compare plans']);
    // Under the composer, not above it.
    const field = screen.getByRole('textbox', { name: 'Message' });
    expect(field.compareDocumentPosition(list) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();

    for (const [status, shown] of [['RUNNING', false], ['WAITING_FOR_USER', true], ['TODO', false], ['COMPACTING', false], ['DONE', true]] as const) {
      act(() => client.setQueryData(todoQuery(T).queryKey, (t: TodoDetail | undefined) => (t ? { ...t, status } : t)));
      await waitFor(() => expect(!!chipList(), status).toBe(shown));
    }
    await act(() => agentChips([], T));
    expect(chipList()).toBeNull();
  });

  it('a picked chip starts a todo in the same project for the same agent, with its title and body, and opens it', async () => {
    const { rpc } = open('READY');
    await screen.findByRole('textbox', { name: 'Message' });
    await act(() => agentChips([{ title: 'Draft the summary', body: 'One paragraph per competitor.', systemMessage: 'Be brief', categories: ['research'] }]));
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Draft the summary' }));
    await waitFor(() => expect(visited).toHaveLength(1));
    const calls = rpc.calls.filter((c) => c.path === 'project.createTodo');
    expect(calls).toHaveLength(1);
    const input = calls[0]!.input as Record<string, unknown>;
    expect(input).toMatchObject({ projectId: P, agentSettings: AGENT, scheduledTimestamp: 0, content: 'Draft the summary\n\nOne paragraph per competitor.' });
    expect(input.todoId).toMatch(/^[0-9a-f-]{36}$/);
    expect(input.todoId).not.toBe(T);
    expect(visited).toEqual([`/${P}/${input.todoId}`]);
  });

  it('a refused start stays on the page with a "Failed to create todo" notice', async () => {
    open('READY', () => {
      throw new Error('Project is archived');
    });
    await screen.findByRole('textbox', { name: 'Message' });
    await act(() => agentChips([{ title: 'Draft the summary' }]));
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Draft the summary' }));
    await waitFor(() => expect(useToastStore.getState().notices.map((n) => [n.title, n.text])).toEqual([['Failed to create todo', 'Project is archived']]));
    expect(visited).toEqual([]);
    expect(screen.getByRole('button', { name: 'Draft the summary' })).toBeTruthy();
  });
});
