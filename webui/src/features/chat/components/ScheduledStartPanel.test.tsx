// The scheduled-start panel: which messages wait to start their todo, and "Start now", which
// shows at once and is put back when the backend refuses it.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc, type RpcHandlers } from '../../../testing/fakeRpc';
import type { Message, TodoDetail, TodoStatus } from '../../../lib/api/router';
import { useToastStore } from '../../../components/ui/toast';
import { setUserRecord } from '../../../entities/auth';
import { NEVER_MS } from '../../../entities/todos';
import { scheduledStartOf } from '../logic/scheduledStart';
import { ChatColumn } from './ChatColumn';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const NOW = 1_800_000_000_000;

const user = (scheduledTimestamp: number): Message => ({ id: 'u1', role: 'user', userId: 'me', content: 'Write the release notes', blocks: [], scheduledTimestamp });

describe('a message that waits to start its todo', () => {
  it.each<[string, Message, TodoStatus, string | undefined, ReturnType<typeof scheduledStartOf>]>([
    ['manual start, paused', user(NEVER_MS), 'PAUSED', undefined, { manual: true }],
    ['later, scheduled', user(NOW + 60_000), 'SCHEDULED', undefined, { manual: false, at: NOW + 60_000 }],
    ['manual start, proposed', user(NEVER_MS), 'PROPOSED', undefined, { manual: true }],
    ['a time already past', user(NOW - 1), 'SCHEDULED', undefined, null],
    ['sent at once', user(0), 'PAUSED', undefined, null],
    ['the todo already running', user(NEVER_MS), 'RUNNING', undefined, null],
    ["an orchestrator's thread", user(NEVER_MS), 'PAUSED', 'orchestrator', null],
    ["the agent's message", { ...user(NEVER_MS), role: 'assistant' }, 'PAUSED', undefined, null],
  ])('%s', (_what, message, status, kind, expected) => {
    expect(scheduledStartOf(message, { status, kind }, NOW)).toEqual(expected);
  });
});

describe('the scheduled-start panel', () => {
  const paused = (): TodoDetail =>
    ({ id: T, projectId: P, content: 'Release notes', status: 'PAUSED', createdAt: 0, lastActivityAt: 0, agentSettingsId: 'agent-1', messages: [user(NEVER_MS)], messageIds: ['u1'] }) as TodoDetail;
  function open(more: RpcHandlers) {
    const rpc = stubRpc({ 'todo.get': () => paused(), 'context.getSummaries': () => [], ...more });
    renderWithProviders(<ChatColumn todoId={T} />);
    return rpc;
  }
  beforeEach(() => {
    setUserRecord({ user: { id: 'me' }, settings: {} });
    useToastStore.setState({ notices: [] });
  });
  afterEach(cleanup);

  it('shows the waiting text and starts the todo with that message', async () => {
    const rpc = open({ 'todo.updateAndStart': () => ({ ...paused(), status: 'TODO' }) });
    const panel = await screen.findByRole('region', { name: 'Scheduled start' });
    expect(within(panel).getByText('Write the release notes')).toBeTruthy();
    expect(within(panel).getByText('Waits for a manual start')).toBeTruthy();
    await userEvent.click(within(panel).getByRole('button', { name: 'Start now' }));
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Scheduled start' })).toBeNull());
    expect(rpc.calls.find((c) => c.path === 'todo.updateAndStart')!.input).toEqual({ todoId: T, messageId: 'u1', agentSettings: 'agent-1' });
  });

  it('a refused start puts the panel back and says why', async () => {
    open({
      'todo.updateAndStart': () => {
        throw new Error('The emergency stop is on');
      },
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Start now' }));
    await waitFor(() => expect(useToastStore.getState().notices.map((n) => `${n.title}: ${n.text}`)).toEqual(['Error: The emergency stop is on']));
    expect(await screen.findByRole('region', { name: 'Scheduled start' })).toBeTruthy();
  });
});
