import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../api/queryClient';
import { trpc } from '../api/trpc';
import type { Device, Edge } from '../api/router';
import { setLoggingEnabled } from '../logger';
import { configureRealtime, clearSubscriptions } from './index';
import { dispatchMessage } from './dispatch';
import { resetRealtimeServices } from './services';
import { claimNotification, deliverNotification } from './notifications';

let toasts: [string, string, string | undefined][];

beforeEach(() => {
  queryClient().clear();
  toasts = [];
  configureRealtime({ toast: (kind, title, text) => toasts.push([kind, title, text]), userSetting: () => true });
});

afterEach(() => {
  clearSubscriptions();
  resetRealtimeServices();
  vi.restoreAllMocks();
  vi.useRealTimers();
  localStorage.clear();
});

describe('dispatch', () => {
  it('an unknown type without requestId warns and changes nothing; with one it is silent; a failing handler is swallowed', () => {
    setLoggingEnabled(true);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    try {
      dispatchMessage({ type: 'mystery:thing', payload: {} });
      dispatchMessage({ type: 'mystery:answer', payload: { requestId: 'r' } });
      expect(warn.mock.calls.map((c) => c.join(' '))).toEqual(['[realtime] Unknown message type: mystery:thing']);
      expect(queryClient().getQueryCache().getAll()).toHaveLength(0);
      // A payload the handler cannot read: logged with it, and dispatch goes on.
      queryClient().setQueryData(trpc.todo.get.queryKey({ todoId: 't1', messageLimit: 50 }), { id: 't1', projectId: 'p', content: 'x', status: 'RUNNING', createdAt: 1, lastActivityAt: 1, messages: [] });
      dispatchMessage({ type: 'todo:msg_queue_update', payload: { todoId: 't1', messageIds: 5, state: 'cancelled' } });
      expect(error.mock.calls[0]?.[0]).toBe('[realtime]');
      expect(error.mock.calls[0]?.[1]).toBe('Handler of todo:msg_queue_update failed:');
      dispatchMessage({ type: 'NOTIFY', payload: { title: 'Still here' } });
      expect(toasts).toEqual([['warning', 'Still here', undefined]]);
    } finally {
      setLoggingEnabled(false);
    }
  });

  it.each([
    ['device:status with a status', { type: 'device:status', payload: { deviceId: 'd1', status: 'OFFLINE' } }, [{ id: 'd1', name: 'Laptop', status: 'OFFLINE' }]],
    ['device:status deleted', { type: 'device:status', payload: { deviceId: 'd1', deleted: true } }, []],
    ['device:status with a new record', { type: 'device:status', payload: { deviceId: 'd2', device: { name: 'Box', status: 'ONLINE' } } }, [{ id: 'd1', name: 'Laptop', status: 'ONLINE' }, { id: 'd2', name: 'Box', status: 'ONLINE' }]],
  ])('%s patches the device list', (_n, message, expected) => {
    const key = trpc.device.list.queryKey({});
    queryClient().setQueryData<Device[]>(key, [{ id: 'd1', name: 'Laptop', status: 'ONLINE' }]);
    dispatchMessage(message);
    expect(queryClient().getQueryData(key)).toEqual(expected);
  });

  it('edge status and config patch the edge list; project:status of a gone todo refreshes the lists', () => {
    const edges = trpc.edge.list.queryKey({});
    queryClient().setQueryData<Edge[]>(edges, [{ id: 'e1', status: 'ONLINE' }]);
    dispatchMessage({ type: 'edge:status', payload: { edgeId: 'e1', status: 'OFFLINE' } });
    dispatchMessage({ type: 'EDGE_CONFIG_UPDATE', payload: { edgeId: 'e1', name: 'Home' } });
    expect(queryClient().getQueryData(edges)).toEqual([{ id: 'e1', status: 'OFFLINE', name: 'Home' }]);

    const projects = trpc.project.list.queryKey({});
    const lists = trpc.todo.list.infiniteQueryKey({ projectId: 'p1' });
    queryClient().setQueryData(projects, []);
    queryClient().setQueryData(lists, { pages: [{ items: [{ id: 't1', projectId: 'p1', status: 'RUNNING', content: 'x', createdAt: 1, lastActivityAt: 1 }], nextCursor: null }], pageParams: [null] });
    dispatchMessage({ type: 'project:status', payload: { projectId: 'p1', todoId: 't1', status: 'DELETED' } });
    expect(queryClient().getQueryState(projects)?.isInvalidated).toBe(true);
    expect(queryClient().getQueryState(lists)?.isInvalidated).toBe(false);
    dispatchMessage({ type: 'project:status', payload: { projectId: 'p1', todoId: 't-unknown', status: 'TODO' } });
    expect(queryClient().getQueryState(lists)?.isInvalidated).toBe(true);
  });

  it.each([
    ['a null tag of a todo that stays unsorted', null, null, false],
    ['no tag at all', null, undefined, false],
    ['a tag naming a group', null, 'g1', true],
    ['the tag of the group the todo is in', 'g1', 'g1', true],
    ['a null tag of a todo that leaves its group', 'g1', null, true],
  ])('project:status with %s: the groups are refreshed only when a group changes', (_n, held, pushed, refetched) => {
    const groups = trpc.project.groups.queryKey({ projectId: 'p1' });
    const lists = trpc.todo.list.infiniteQueryKey({ projectId: 'p1' });
    queryClient().setQueryData(groups, [{ slug: 'g1', name: 'One', archived: false, order: 0, total: 1 }]);
    queryClient().setQueryData(lists, { pages: [{ items: [{ id: 't1', projectId: 'p1', status: 'RUNNING', content: 'x', groupTag: held, createdAt: 1, lastActivityAt: 1 }], nextCursor: null }], pageParams: [null] });
    dispatchMessage({ type: 'project:status', payload: { projectId: 'p1', todoId: 't1', status: 'DONE', ...(pushed === undefined ? {} : { groupTag: pushed }) } });
    expect(queryClient().getQueryState(groups)?.isInvalidated).toBe(refetched);
  });

  it('payment notices', () => {
    dispatchMessage({ type: 'payment:webhook', payload: { status: 'payment_succeeded', subtotal: 12.5, newBalance: 40 } });
    dispatchMessage({ type: 'payment:status', payload: { status: 'payment_method_deletion_failed' } });
    expect(toasts).toEqual([
      ['success', 'Payment Successful', '$12.50 added to your account. New balance: 40'],
      ['error', 'Deletion Failed', 'Failed to delete payment method: Unknown error'],
    ]);
  });
});

describe('notification claims', () => {
  it('one tab claims an entry: the lock is taken once, the mark stops a second claim for 60 s', async () => {
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    const held = new Set<string>();
    const request = vi.fn(async (name: string, _o: unknown, fn: (lock: unknown) => unknown) => {
      if (held.has(name)) return fn(null);
      held.add(name);
      try {
        return await fn({ name });
      } finally {
        held.delete(name);
      }
    });
    vi.stubGlobal('navigator', Object.assign(Object.create(navigator), { locks: { request } }));
    try {
      expect(await claimNotification('n1')).toBe(true);
      expect(await claimNotification('n1')).toBe(false);
      expect(request.mock.calls[0]![0]).toBe('qlm:notif:n1');
      expect(Number(localStorage.getItem('qlm:notif:n1'))).toBeGreaterThan(Date.now() + 59_000);
      await deliverNotification({ id: 'n2', kind: 'todo_failed', title: 'Build broke', message: 'x'.repeat(130), todoId: 't9' });
      expect(toasts).toEqual([['error', 'Build broke', `${'x'.repeat(120)}...`]]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
