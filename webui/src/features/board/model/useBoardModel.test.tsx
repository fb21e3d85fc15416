// The board's model over a cache of several pages: a move rebuilds the two cards it touches, and
// every other card keeps the very objects its view was drawn from.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { QueryClientProvider } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { listedTodo, patchListedTodo, type TodoLists } from '../../../lib/api/todoLists';
import type { ProjectGroup, Todo } from '../../../lib/api/router';
import { TODO_PAGE_LIMIT } from '../../../entities/todos';
import { stubRpc } from '../../../testing/fakeRpc';
import { testQueryClient } from '../../../testing/render';
import { useUiStore } from '../../../entities/board';
import { useBoardModel, type BoardItem } from './useBoardModel';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const SLUGS = ['a', 'b', 'c', 'd'];
const groups: ProjectGroup[] = SLUGS.map((slug, order) => ({ slug, name: slug.toUpperCase(), archived: false, order }));
// 3 pages of 6 todos, the groups taking turns; every third one is done.
const todos: Todo[] = Array.from({ length: 18 }, (_, i) => ({
  id: `t-${i}`,
  projectId: P,
  content: `Todo ${i}`,
  status: i % 3 === 2 ? 'DONE' : 'TODO',
  groupTag: SLUGS[i % SLUGS.length]!,
  createdAt: 0,
  lastActivityAt: 0,
}));
// A write into the cache reaches its views on the next turn.
const write = (fn: () => void) => act(async () => {
  fn();
  await new Promise((r) => setTimeout(r, 0));
});

const filters = { searchText: '', starredOnly: false, showArchived: false, people: undefined };
// As the board page passes it: one function while the agents stay the same.
const isSetupAgent = () => false;

function mount(wrap: (items: Todo[], page: number) => Todo[] = (items) => items) {
  stubRpc({ 'wait.list': () => [], 'device.list': () => [], 'project.surfaces': () => [], 'project.groups': () => groups });
  const qc = testQueryClient();
  const pages = [0, 6, 12].map((at, i) => ({ items: wrap(todos.slice(at, at + 6), i), nextCursor: at + 6 < todos.length ? at + 6 : null }));
  qc.setQueryData<TodoLists>(trpc.todo.list.infiniteQueryKey({ projectId: P, limit: TODO_PAGE_LIMIT }), { pages, pageParams: [null, 6, 12] });
  qc.setQueryData(trpc.project.groups.queryKey({ projectId: P }), groups);
  qc.setQueryData(trpc.project.surfaces.queryKey({ projectId: P }), []);
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={qc}>{children}</QueryClientProvider>;
  const hook = renderHook(() => useBoardModel({ projectId: P, userId: 'u1', width: 1400, filters, isSetupAgent, readOnly: false, privateOffered: false }), { wrapper });
  return { qc, hook };
}

const item = (byKey: ReadonlyMap<string, BoardItem>, slug: string) => byKey.get(`group:${slug}`) as BoardItem & { kind: 'group' };
const ids = (byKey: ReadonlyMap<string, BoardItem>, slug: string) => item(byKey, slug).group.card.todos.map((t) => t.id);

beforeEach(() => useUiStore.setState({ boardStatus: 'all' }));
afterEach(cleanup);

describe('board model', () => {
  it('a move between groups rebuilds only the two cards it touches, in list order', async () => {
    const { qc, hook } = mount();
    const before = hook.result.current.byKey;
    expect(ids(before, 'b')).toEqual(['t-1', 't-5', 't-9', 't-13', 't-17']);
    // t-9 (page 2) from B to D; D's own todos are on every page.
    await write(() => patchListedTodo(qc, P, 't-9', (t) => ({ ...t, groupTag: 'd' })));
    const after = hook.result.current.byKey;
    expect(ids(after, 'b')).toEqual(['t-1', 't-5', 't-13', 't-17']);
    expect(ids(after, 'd')).toEqual(['t-3', 't-7', 't-9', 't-11', 't-15']);
    expect(item(after, 'a')).toBe(item(before, 'a'));
    expect(item(after, 'c')).toBe(item(before, 'c'));
    expect(item(after, 'b')).not.toBe(item(before, 'b'));
    // Moved back, the cards hold what they held at first.
    await write(() => patchListedTodo(qc, P, 't-9', (t) => ({ ...t, groupTag: 'b' })));
    expect(ids(hook.result.current.byKey, 'b')).toEqual(ids(before, 'b'));
    expect(ids(hook.result.current.byKey, 'd')).toEqual(ids(before, 'd'));
  });

  it('a move reads the rows of the page it replaced, not those of the other pages', async () => {
    // Each page's rows count how often they are read, as a board of thousands would pay for them.
    const reads = [0, 0, 0];
    const { qc, hook } = mount((items, page) => new Proxy(items, { get: (t, k, r) => (typeof k === 'string' && /^\d+$/.test(k) && (reads[page] = (reads[page] ?? 0) + 1), Reflect.get(t, k, r)) }));
    // The first write finds its way into every page once.
    await write(() => patchListedTodo(qc, P, 't-9', (t) => ({ ...t, groupTag: 'd' })));
    reads.fill(0);
    await write(() => patchListedTodo(qc, P, 't-10', (t) => ({ ...t, groupTag: 'a' })));
    expect(ids(hook.result.current.byKey, 'a')).toEqual(['t-0', 't-4', 't-8', 't-10', 't-12', 't-16']);
    expect([reads[0], reads[2]]).toEqual([0, 0]);
  });

  it('the groups fetched again with new totals (after a drop) place no page again, and the cards show the totals', async () => {
    const reads = [0, 0, 0];
    const { qc, hook } = mount((items, page) => new Proxy(items, { get: (t, k, r) => (typeof k === 'string' && /^\d+$/.test(k) && (reads[page] = (reads[page] ?? 0) + 1), Reflect.get(t, k, r)) }));
    reads.fill(0);
    await write(() => qc.setQueryData(trpc.project.groups.queryKey({ projectId: P }), groups.map((g, i) => ({ ...g, total: 10 + i }))));
    expect(item(hook.result.current.byKey, 'b').group.card.serverTotal).toBe(11);
    expect(reads).toEqual([0, 0, 0]);
    // A group archived since is another placement: proposals in it go to the unsorted card.
    await write(() => qc.setQueryData(trpc.project.groups.queryKey({ projectId: P }), groups.map((g) => ({ ...g, archived: g.slug === 'b' }))));
    expect(reads.every((n) => n > 0)).toBe(true);
  });

  it('a change of filter places every page again', async () => {
    const { qc, hook } = mount();
    await write(() => useUiStore.setState({ boardStatus: 'done' }));
    expect(ids(hook.result.current.byKey, 'c')).toEqual(['t-2', 't-14']);
    // A todo done since is placed under the filter already chosen.
    await write(() => patchListedTodo(qc, P, 't-10', (t) => ({ ...t, status: 'DONE' })));
    expect(ids(hook.result.current.byKey, 'c')).toEqual(['t-2', 't-10', 't-14']);
    await write(() => useUiStore.setState({ boardStatus: 'all' }));
    expect(ids(hook.result.current.byKey, 'c')).toEqual(['t-2', 't-6', 't-10', 't-14']);
  });

  it('a write into one page keeps the other pages and rows; a refetch of equal rows keeps the entry', () => {
    const { qc } = mount();
    const key = trpc.todo.list.infiniteQueryKey({ projectId: P, limit: TODO_PAGE_LIMIT });
    const first = qc.getQueryData<TodoLists>(key)!;
    patchListedTodo(qc, P, 't-9', (t) => ({ ...t, groupTag: 'd' }));
    const moved = qc.getQueryData<TodoLists>(key)!;
    expect(moved.pages[0]).toBe(first.pages[0]);
    expect(moved.pages[2]).toBe(first.pages[2]);
    expect(moved.pages[1]!.items[2]).toBe(first.pages[1]!.items[2]);
    expect(listedTodo(qc, P, 't-9')?.groupTag).toBe('d');
    // Fresh objects equal to the cached ones (a refetch): nothing changes identity.
    qc.setQueryData<TodoLists>(key, structuredClone(moved));
    expect(qc.getQueryData(key)).toBe(moved);
    // A refetched page with one row changed: that row is new, its neighbours keep their objects.
    const fetched = structuredClone(moved);
    fetched.pages[0]!.items[1] = { ...fetched.pages[0]!.items[1]!, content: 'Renamed' };
    qc.setQueryData<TodoLists>(key, fetched);
    const shared = qc.getQueryData<TodoLists>(key)!;
    expect(shared.pages[0]!.items[0]).toBe(moved.pages[0]!.items[0]);
    expect(shared.pages[0]!.items[1]!.content).toBe('Renamed');
    expect(shared.pages[1]).toBe(moved.pages[1]);
  });
});
