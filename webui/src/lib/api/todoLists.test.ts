// Writes into the cached lists find a todo through each page's own index: the page a write
// replaces is indexed afresh, and every page it did not touch keeps its object.
import { describe, expect, it } from 'vitest';
import { testQueryClient } from '../../testing/render';
import { trpc } from './trpc';
import type { TodoRow } from './router';
import { listedTodo, patchListedTodo, prependListedTodo, removeListedTodo, type TodoLists } from './todoLists';

const P = 'p-1';
const row = (id: string, groupTag: string | null = null): TodoRow => ({ id, projectId: P, content: id, status: 'TODO', groupTag, createdAt: 0, lastActivityAt: 0 });

function lists() {
  const qc = testQueryClient();
  const key = trpc.todo.list.infiniteQueryKey({ projectId: P, limit: 2 });
  const pages = [0, 2, 4].map((at) => ({ items: [row(`t-${at}`), row(`t-${at + 1}`)], nextCursor: at + 2 < 6 ? at + 2 : null }));
  qc.setQueryData<TodoLists>(key, { pages, pageParams: [null, 2, 4] });
  return { qc, read: () => qc.getQueryData<TodoLists>(key)! };
}

describe('cached todo lists', () => {
  it('follows a todo through writes that replace its page', () => {
    const { qc, read } = lists();
    const first = read();
    prependListedTodo(qc, row('new'));
    // The first page was replaced: the new todo is found in it, and a write reaches it.
    patchListedTodo(qc, P, 'new', (t) => ({ ...t, groupTag: 'g' }));
    expect(listedTodo(qc, P, 'new')?.groupTag).toBe('g');
    expect(read().pages[0]!.items.map((t) => t.id)).toEqual(['new', 't-0', 't-1']);
    expect(read().pages[1]).toBe(first.pages[1]);
    // A todo moved on a later page, then removed: only its page changes each time.
    patchListedTodo(qc, P, 't-3', (t) => ({ ...t, groupTag: 'g' }));
    expect(listedTodo(qc, P, 't-3')?.groupTag).toBe('g');
    const moved = read();
    removeListedTodo(qc, P, 't-3');
    expect(listedTodo(qc, P, 't-3')).toBeUndefined();
    expect(read().pages[1]!.items.map((t) => t.id)).toEqual(['t-2']);
    expect(read().pages[0]).toBe(moved.pages[0]);
    expect(read().pages[2]).toBe(moved.pages[2]);
  });

  it('leaves the lists alone for a todo they do not hold', () => {
    const { qc, read } = lists();
    const before = read();
    patchListedTodo(qc, P, 'elsewhere', (t) => ({ ...t, content: 'changed' }));
    removeListedTodo(qc, P, 'elsewhere');
    expect(read()).toBe(before);
    expect(listedTodo(qc, P, 'elsewhere')).toBeUndefined();
  });
});
