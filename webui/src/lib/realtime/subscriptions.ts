// Todo and project subscriptions bind this page's socket on the backend. They are wanted for as
// long as a view holds them and are made again on every confirmation, the first included: a
// subscription asked for before a failed first attempt is made once a later attempt succeeds.
import { createLogger } from '../logger';
import { rpc } from '../api/trpc';
import { queryClient } from '../api/queryClient';
import { trpc } from '../api/trpc';
import type { TodoDetail as Todo } from '../api/router';
import { realtime } from './connection';
import { patchTodoRows, todoKey } from './cache';
import { opBuffer, streams } from './todoState';
import { errorText } from '../errors';

const log = createLogger('realtime');

export const TODO_RETRY_DELAYS_MS = [1_000, 2_000];
export const NOT_BOUND_RETRY_MS = 2_000;
export const PROJECT_RETRIES = 3;

interface TodoSub {
  count: number;
  generation: number;
  removeListener: () => void;
}

const todoSubs = new Map<string, TodoSub>();

export function subscribeTodo(todoId: string): void {
  const existing = todoSubs.get(todoId);
  if (existing) {
    existing.count++;
    return;
  }
  const conn = realtime();
  const sub: TodoSub = { count: 1, generation: 0, removeListener: () => {} };
  todoSubs.set(todoId, sub);
  opBuffer.markSubscribing(todoId);
  sub.removeListener = conn.onConfirmed(() => {
    streams.dropTodo(todoId);
    opBuffer.markSubscribing(todoId);
    void runTodoSubscribe(todoId, sub, ++sub.generation, 0);
  });
  if (conn.isConnected()) void runTodoSubscribe(todoId, sub, ++sub.generation, 0);
  else {
    log.info(`Waiting for the connection: subscribe:${todoId}`);
    conn.startIfIdle();
  }
}

export function unsubscribeTodo(todoId: string): void {
  const sub = todoSubs.get(todoId);
  if (!sub) return;
  if (--sub.count > 0) return;
  todoSubs.delete(todoId);
  sub.removeListener();
  streams.dropTodo(todoId);
  opBuffer.forget(todoId);
}

async function runTodoSubscribe(todoId: string, sub: TodoSub, generation: number, tries: number): Promise<void> {
  const current = () => todoSubs.get(todoId) === sub && sub.generation === generation;
  const conn = realtime();
  try {
    await conn.ensureConnected();
    const snapshot = await rpc().todo.subscribe.mutate({ todoId });
    if (!current()) return;
    applyTodoSnapshot(snapshot);
    opBuffer.markReady(todoId);
    void queryClient().invalidateQueries({ queryKey: trpc.comment.list.queryKey({ todoId }) });
  } catch (e) {
    if (!current()) return;
    const text = errorText(e);
    const notBound = text.includes('WebSocket connection not found');
    if (notBound && conn.socket?.readyState === 1) {
      // The backend lost this socket: a new connection re-subscribes through the listener.
      conn.reconnect().catch((err: unknown) => log.warn('Reconnection failed:', errorText(err)));
      return;
    }
    if (tries >= TODO_RETRY_DELAYS_MS.length) {
      log.error(`Exhausted retries for todo subscription: ${todoId}`);
      return;
    }
    const delay = notBound || text.includes('WebSocket not connected') ? NOT_BOUND_RETRY_MS : TODO_RETRY_DELAYS_MS[tries]!;
    setTimeout(() => {
      if (current()) void runTodoSubscribe(todoId, sub, generation, tries + 1);
    }, delay);
  }
}

export function applyTodoSnapshot(snapshot: Todo): void {
  queryClient().setQueryData(todoKey(snapshot.id), snapshot);
  const { messages: _messages, ...row } = snapshot;
  patchTodoRows(snapshot.id, (old) => ({ ...old, ...row }));
}

interface ProjectSub {
  count: number;
  generation: number;
  removeListener: () => void;
}

const projectSubs = new Map<string, ProjectSub>();

// Held by a board or todo view of the project; the returned function lets go.
export function subscribeProject(projectId: string): () => void {
  let sub = projectSubs.get(projectId);
  if (sub) sub.count++;
  else {
    const conn = realtime();
    const created: ProjectSub = { count: 1, generation: 0, removeListener: () => {} };
    sub = created;
    projectSubs.set(projectId, created);
    created.removeListener = conn.onConfirmed(() => void runProjectSubscribe(projectId, created, ++created.generation, 0));
    if (conn.isConnected()) void runProjectSubscribe(projectId, created, ++created.generation, 0);
    else {
      log.info('Waiting for the connection: project-subscribe');
      conn.startIfIdle();
    }
  }
  const held = sub;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    if (--held.count > 0) return;
    if (projectSubs.get(projectId) === held) projectSubs.delete(projectId);
    held.removeListener();
  };
}

export function projectRetryDelay(attempt: number): number {
  return Math.min(1_000 * 2 ** attempt, 5_000);
}

async function runProjectSubscribe(projectId: string, sub: ProjectSub, generation: number, tries: number): Promise<void> {
  const current = () => projectSubs.get(projectId) === sub && sub.generation === generation;
  try {
    await realtime().ensureConnected();
    if (!current()) return;
    await rpc().project.subscribe.mutate({ projectId });
  } catch (e) {
    if (!current()) return;
    const status = (e as { data?: { httpStatus?: unknown } }).data?.httpStatus;
    if (typeof status === 'number' && status >= 500 && tries < PROJECT_RETRIES) {
      setTimeout(() => {
        if (current()) void runProjectSubscribe(projectId, sub, generation, tries + 1);
      }, projectRetryDelay(tries));
      return;
    }
    log.error(`Project subscription failed for ${projectId}:`, errorText(e));
  }
}

// Forgets every subscription (sign-out).
export function clearSubscriptions(): void {
  for (const sub of todoSubs.values()) sub.removeListener();
  for (const sub of projectSubs.values()) sub.removeListener();
  todoSubs.clear();
  projectSubs.clear();
  opBuffer.clear();
  streams.clear();
}
