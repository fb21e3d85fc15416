// The sidebar's groups over the list's pages, worked out page by page: after each write into a
// page they are the groups the whole list makes, in the same order, and a write reads the rows of
// the page it replaced alone.
import { describe, expect, it } from 'vitest';
import { renderHook } from '@testing-library/react';
import type { ProjectGroup, Todo, TodoPage } from '../../lib/api/router';
import { groupTodos, passesPeopleFilter, type PeopleSelection, type TodoGroup } from '../../entities/todos';
import { useSidebarGroups } from './useSidebarGroups';

const groups: ProjectGroup[] = [
  { slug: 'web', name: 'Website', archived: false, order: 1 },
  { slug: 'res', name: 'Research', archived: false, order: 0 },
  { slug: 'old', name: 'Old', archived: true, order: 2 },
];
const TAGS = ['web', 'res', 'old', null, 'gone'];
// 3 pages of 8 todos, the tags taking turns, two people taking turns as creators.
const todos: Todo[] = Array.from({ length: 24 }, (_, i) => ({
  id: `t-${i}`,
  projectId: 'p',
  content: `Todo ${i}`,
  status: i % 7 === 3 ? 'DONE' : 'TODO',
  groupTag: TAGS[i % TAGS.length],
  creatorId: i % 2 ? 'ada' : 'bob',
  createdAt: 0,
  lastActivityAt: (i * 37) % 11,
}));
const paged = (rows: Todo[]): TodoPage[] => [0, 8, 16].map((at) => ({ items: rows.slice(at, at + 8), nextCursor: null }));

// What the sidebar showed when it grouped the whole list on every write.
const whole = (pages: readonly TodoPage[], people: PeopleSelection, activeTodoId: string | null, exclude: ReadonlySet<string>) =>
  groupTodos(
    pages.flatMap((p) => p.items).filter((t) => passesPeopleFilter(t, people) && t.status !== 'DELETED'),
    groups,
    { activeTodoId, exclude, filtered: Boolean(people) },
  );
const shape = (out: readonly TodoGroup[]) => out.map((g) => [g.key, g.label, g.todos.map((t) => t.id)]);

// Writes into one page, as a drop, a push or a deletion makes them.
const patch = (pages: TodoPage[], id: string, fn: (t: Todo) => Todo): TodoPage[] =>
  pages.map((p) => (p.items.some((t) => t.id === id) ? { ...p, items: p.items.map((t) => (t.id === id ? fn(t) : t)) } : p));
const WRITES: [string, (pages: TodoPage[]) => TodoPage[]][] = [
  ['a drop into another group', (pages) => patch(pages, 't-10', (t) => ({ ...t, groupTag: 'res' }))],
  ['a drop out of every group', (pages) => patch(pages, 't-1', (t) => ({ ...t, groupTag: null }))],
  ['a todo done, which goes below the others', (pages) => patch(pages, 't-5', (t) => ({ ...t, status: 'DONE' }))],
  ['new activity, which moves a todo up', (pages) => patch(pages, 't-20', (t) => ({ ...t, lastActivityAt: 100 }))],
  ['a todo deleted', (pages) => patch(pages, 't-15', (t) => ({ ...t, status: 'DELETED' }))],
  ['the open todo moved', (pages) => patch(pages, 't-7', (t) => ({ ...t, groupTag: 'web' }))],
  ['a todo added at the top', (pages) => [{ ...pages[0]!, items: [{ ...todos[0]!, id: 't-new', groupTag: 'web', lastActivityAt: 50 }, ...pages[0]!.items] }, ...pages.slice(1)]],
];

describe('the sidebar’s groups', () => {
  it.each<[string, PeopleSelection, string | null]>([
    ['everyone, no todo open', undefined, null],
    ['one person, a todo open', ['ada'], 't-7'],
  ])('after each write are those of the whole list (%s)', (_name, people, activeTodoId) => {
    const exclude = new Set(activeTodoId ? ['t-11'] : []);
    let pages = paged(todos);
    const hook = renderHook(({ pages }) => useSidebarGroups({ pages, groups, people, activeTodoId, exclude }), { initialProps: { pages } });
    expect(shape(hook.result.current)).toEqual(shape(whole(pages, people, activeTodoId, exclude)));
    for (const [write, fn] of WRITES) {
      const before = new Map(hook.result.current.map((g) => [g.key, g]));
      pages = fn(pages);
      hook.rerender({ pages });
      const after = hook.result.current;
      expect([write, shape(after)]).toEqual([write, shape(whole(pages, people, activeTodoId, exclude))]);
      // A group the write left as it was is the object it was, so that its view is not drawn again.
      for (const g of after) {
        const old = before.get(g.key);
        if (old && old.todos.length === g.todos.length && old.todos.every((t, i) => t === g.todos[i])) expect([write, g.key, g]).toEqual([write, g.key, old]);
      }
    }
  });

  it('a write reads the rows of the page it replaced, not those of the other pages', () => {
    // Each page's rows count how often they are read, as a list of thousands would pay for them.
    const reads = [0, 0, 0];
    const counted = (items: Todo[], page: number) =>
      new Proxy(items, { get: (t, k, r) => (typeof k === 'string' && /^\d+$/.test(k) && (reads[page] = (reads[page] ?? 0) + 1), Reflect.get(t, k, r)) });
    const pages = paged(todos).map((p, i) => ({ ...p, items: counted(p.items, i) }));
    const exclude = new Set<string>();
    const hook = renderHook(({ pages, groups }) => useSidebarGroups({ pages, groups, people: undefined, activeTodoId: null, exclude }), { initialProps: { pages, groups } });
    const moved = patch(pages, 't-10', (t) => ({ ...t, groupTag: 'res' }));
    reads.fill(0);
    hook.rerender({ pages: moved, groups });
    expect(hook.result.current.find((g) => g.key === 'group:res')?.todos.map((t) => t.id)).toContain('t-10');
    expect([reads[0], reads[2]]).toEqual([0, 0]);
    // The groups fetched again with new totals are the same groups: no page is bucketed again.
    const before = hook.result.current;
    reads.fill(0);
    hook.rerender({ pages: moved, groups: groups.map((g, i) => ({ ...g, total: i })) });
    expect(reads).toEqual([0, 0, 0]);
    expect(hook.result.current).toEqual(before);
    // A group renamed is shown by its new name.
    hook.rerender({ pages: moved, groups: groups.map((g) => (g.slug === 'web' ? { ...g, name: 'Site' } : g)) });
    expect(hook.result.current.map((g) => g.label)).toContain('Site');
  });
});
