import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from '../../testing/fakeWebSocket';
import { fakeRpcFetch, type FakeRpc } from '../../testing/fakeRpc';
import { queryClient } from '../api/queryClient';
import { trpc } from '../api/trpc';
import type { TodoDetail as Todo } from '../api/router';
import { clearSubscriptions, realtime, resetRealtime, subscribeProject, subscribeTodo, unsubscribeTodo } from './index';
import { todoKey } from './cache';

const TODO = 'todo-1';
const snapshot = (status: Todo['status'] = 'RUNNING'): Todo => ({
  id: TODO,
  projectId: 'p1',
  status,
  content: 'Write the report',
  createdAt: 1,
  lastActivityAt: 1,
  messages: [{ id: 'm1', blocks: [{ id: 'b1', content: 'Hello' }] }],
});

let rpcFake: FakeRpc;
let answerSubscribe: (input: unknown) => unknown;

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  FakeWebSocket.reset();
  queryClient().clear();
  answerSubscribe = () => snapshot();
  rpcFake = fakeRpcFetch({
    'todo.subscribe': (input) => answerSubscribe(input),
    'project.subscribe': () => ({ ok: true }),
    'comment.list': () => [],
  });
  vi.stubGlobal('fetch', rpcFake.fetch);
});

afterEach(() => {
  clearSubscriptions();
  resetRealtime();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

// Lets the RPC client's batching tick, the fake fetch and the promise chains run.
const settle = async () => {
  for (let i = 0; i < 5; i++) await vi.advanceTimersByTimeAsync(1);
};
const subscribeCalls = (path = 'todo.subscribe') => rpcFake.calls.filter((c) => c.path === path);
const block = () => queryClient().getQueryData<Todo>(todoKey(TODO))?.messages[0]?.blocks[0];

describe('subscriptions', () => {
  it.each([
    ['the connect timer', (ws: FakeWebSocket) => ws.open(), 5_000],
    ['an early close', (ws: FakeWebSocket) => ws.serverClose(1006), 0],
  ])('a todo and a project asked for at page load, before %s fails the first attempt, are made after the reconnect', async (_name, fail, wait) => {
    subscribeTodo(TODO);
    const releaseProject = subscribeProject('p1');
    expect(FakeWebSocket.instances).toHaveLength(1);
    fail(FakeWebSocket.latest());
    await vi.advanceTimersByTimeAsync(wait);
    expect(subscribeCalls()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(FakeWebSocket.instances).toHaveLength(2);
    FakeWebSocket.latest().confirm();
    await settle();
    expect(subscribeCalls().map((c) => c.input)).toEqual([{ todoId: TODO }]);
    expect(subscribeCalls('project.subscribe').map((c) => c.input)).toEqual([{ projectId: 'p1' }]);
    expect(queryClient().getQueryData<Todo>(todoKey(TODO))?.status).toBe('RUNNING');

    // And again on every later confirmation, once each.
    FakeWebSocket.latest().serverClose(1006);
    await settle();
    FakeWebSocket.latest().confirm();
    await settle();
    expect(subscribeCalls()).toHaveLength(2);
    expect(subscribeCalls('project.subscribe')).toHaveLength(2);
    releaseProject();
  });

  it('counts subscribers: the second shares the first, the last one out stops re-subscribing', async () => {
    void realtime().connect();
    FakeWebSocket.latest().confirm();
    await settle();
    subscribeTodo(TODO);
    subscribeTodo(TODO);
    await settle();
    expect(subscribeCalls()).toHaveLength(1);
    unsubscribeTodo(TODO);
    unsubscribeTodo(TODO);
    FakeWebSocket.latest().serverClose(1006);
    await settle();
    FakeWebSocket.latest().confirm();
    await settle();
    expect(subscribeCalls()).toHaveLength(1);
  });

  it('"WebSocket connection not found" on an open socket forces a new connection, which subscribes', async () => {
    void realtime().connect();
    FakeWebSocket.latest().confirm();
    await settle();
    let first = true;
    answerSubscribe = () => {
      if (first) {
        first = false;
        throw new Error('WebSocket connection not found for tab');
      }
      return snapshot();
    };
    subscribeTodo(TODO);
    await settle();
    expect(FakeWebSocket.instances).toHaveLength(2);
    expect(FakeWebSocket.instances[0]!.closedWith).not.toBeNull();
    FakeWebSocket.latest().confirm();
    await settle();
    expect(subscribeCalls()).toHaveLength(2);
    expect(queryClient().getQueryData<Todo>(todoKey(TODO))?.id).toBe(TODO);
  });
});

describe('operations before the snapshot', () => {
  it('wait for the snapshot and apply in order after it; streamed text then arrives in one batch', async () => {
    let release!: () => void;
    answerSubscribe = () => new Promise((r) => (release = () => r(snapshot())));
    void realtime().connect();
    const ws = FakeWebSocket.latest();
    ws.confirm();
    await settle();
    subscribeTodo(TODO);
    await settle();
    const ids = { todoId: TODO, messageId: 'm1', blockId: 'b1' };
    ws.receive({ type: 'block:message', payload: { ...ids, content: ', ' } });
    ws.receive({ type: 'block:message', payload: { ...ids, content: 'world' } });
    ws.receive({ type: 'BLOCK_UPDATE', payload: { ...ids, updates: { status: 'RUNNING' } } });
    expect(block()).toBeUndefined();
    release();
    await settle();
    await vi.advanceTimersByTimeAsync(16);
    expect(block()).toMatchObject({ content: 'Hello, world', status: 'RUNNING' });
  });

  it('are dropped after 30 s without a snapshot; the snapshot then stands alone', async () => {
    let release!: () => void;
    answerSubscribe = () => new Promise((r) => (release = () => r(snapshot())));
    void realtime().connect();
    const ws = FakeWebSocket.latest();
    ws.confirm();
    await settle();
    subscribeTodo(TODO);
    await settle();
    ws.receive({ type: 'block:message', payload: { todoId: TODO, messageId: 'm1', blockId: 'b1', content: ' late' } });
    await vi.advanceTimersByTimeAsync(30_000);
    release();
    await settle();
    await vi.advanceTimersByTimeAsync(16);
    expect(block()?.content).toBe('Hello');
  });
});

describe('streamed text', () => {
  async function ready(): Promise<FakeWebSocket> {
    void realtime().connect();
    const ws = FakeWebSocket.latest();
    ws.confirm();
    await settle();
    subscribeTodo(TODO);
    await settle();
    return ws;
  }

  it('three chunks within 5 ms make one cache update; "block:end" right after sees all three', async () => {
    const ws = await ready();
    const ids = { todoId: TODO, messageId: 'm1', blockId: 'b1' };
    let updates = 0;
    const stop = queryClient().getQueryCache().subscribe((e) => {
      if (e.type === 'updated' && e.action.type === 'success' && e.query.queryHash.includes('"get"')) updates++;
    });
    for (const c of [' a', ' b', ' c']) {
      ws.receive({ type: 'block:message', payload: { ...ids, content: c } });
      await vi.advanceTimersByTimeAsync(2);
    }
    expect(updates).toBe(0);
    await vi.advanceTimersByTimeAsync(16);
    expect(updates).toBe(1);
    expect(block()?.content).toBe('Hello a b c');

    ws.receive({ type: 'block:message', payload: { ...ids, content: ' d' } });
    ws.receive({ type: 'block:end', payload: ids });
    expect(block()).toMatchObject({ content: 'Hello a b c d', generationCompleted: true });
    stop();
  });

  it('a status change reaches the todo and its rows in every list', async () => {
    const ws = await ready();
    const listKey = trpc.todo.list.infiniteQueryKey({ projectId: 'p1' });
    queryClient().setQueryData(listKey, { pages: [{ items: [{ id: TODO, projectId: 'p1', status: 'RUNNING', content: 'x', createdAt: 1, lastActivityAt: 1 }], nextCursor: null }], pageParams: [null] });
    ws.receive({ type: 'todo:status', payload: { todoId: TODO, status: 'DONE', statusRev: 3 } });
    ws.receive({ type: 'todo:status', payload: { todoId: TODO, status: 'RUNNING', statusRev: 2 } });
    const list = queryClient().getQueryData<{ pages: { items: { status: string }[] }[] }>(listKey);
    expect(list?.pages[0]?.items[0]?.status).toBe('DONE');
    expect(queryClient().getQueryData<Todo>(todoKey(TODO))?.status).toBe('DONE');
  });
});
