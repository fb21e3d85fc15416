// The realtime layer against the stand-in backend's real socket and RPC, as the desktop
// application runs it (bearer token in the address).
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { WebSocket as NodeWebSocket } from '../../../../tests/backend/node_modules/ws/wrapper.mjs';
import type { StandIn } from '../../testing/standin';
import { startStandInProcess } from '../../testing/standinProcess';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import { setApiBase } from '../api/settings';
import { queryClient } from '../api/queryClient';
import { getTabId } from '../api/tabId';
import type { TodoDetail } from '../api/router';
import { clearSubscriptions, realtime, resetRealtime, subscribeTodo } from './index';
import { todoKey } from './cache';

let standIn: StandIn;
let native: FakeNative;

interface Tab {
  tabId: string;
  open: boolean;
  confirmed: boolean;
  todos: string[];
}

beforeAll(async () => {
  vi.stubGlobal('WebSocket', NodeWebSocket);
  standIn = await startStandInProcess();
  setApiBase(standIn.base);
  native = installFakeNative();
  localStorage.setItem('quelmo_auth_token', await standIn.signIn('newcomer@quellmoth.test'));
});

afterAll(async () => {
  clearSubscriptions();
  resetRealtime();
  native?.uninstall();
  vi.unstubAllGlobals();
  localStorage.clear();
  await standIn?.close();
});

// Polls until `check` holds; bounded, so a broken path fails instead of hanging.
async function until<T>(what: string, read: () => Promise<T> | T, check: (v: T) => boolean): Promise<T> {
  let last: T | undefined;
  for (let i = 0; i < 400; i++) {
    last = await read();
    if (check(last)) return last;
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error(`${what}: still ${JSON.stringify(last)}`);
}

const myTabs = async () => (await standIn.control<{ tabs: Tab[] }>('frontend.tabs')).tabs.filter((t) => t.tabId === getTabId());

it('a todo subscribed at page load survives a refused first attempt, hears status changes, and is bound again after a dropped connection', async () => {
  const { todos } = await standIn.control<{ todos: { id: string; status: string }[] }>('model.dump');
  const todo = todos.find((t) => t.status === 'RUNNING')!;
  await standIn.control('frontend.withholdConfirmation', { on: true });
  subscribeTodo(todo.id);
  await until('the first socket', myTabs, (tabs) => tabs.some((t) => t.open));
  await standIn.control('frontend.close', { tab: getTabId(), code: 4401, reason: 'refused' });
  await standIn.control('frontend.withholdConfirmation', { on: false });

  // The scheduled attempt (3 s later) is confirmed and the subscription is made on it.
  const bound = await until('the todo bound', myTabs, (tabs) => tabs.some((t) => t.open && t.todos.includes(todo.id)));
  expect(bound.filter((t) => t.open)).toHaveLength(1);
  await until('the snapshot', () => queryClient().getQueryData<TodoDetail>(todoKey(todo.id))?.status, (s) => s === 'RUNNING');

  await standIn.control('model.setTodoStatus', { todoId: todo.id, status: 'REVIEW_REQUESTED' });
  await until('the pushed status', () => queryClient().getQueryData<TodoDetail>(todoKey(todo.id))?.status, (s) => s === 'REVIEW_REQUESTED');

  const before = realtime().socket;
  await standIn.control('frontend.drop', { tab: getTabId() });
  await until('a new socket', () => realtime().socket, (s) => !!s && s !== before && realtime().isConnected());
  await until('the todo bound again', myTabs, (tabs) => tabs.some((t) => t.open && t.todos.includes(todo.id)));
  await standIn.control('model.setTodoStatus', { todoId: todo.id, status: 'DONE' });
  await until('the status after the reconnect', () => queryClient().getQueryData<TodoDetail>(todoKey(todo.id))?.status, (s) => s === 'DONE');
});
