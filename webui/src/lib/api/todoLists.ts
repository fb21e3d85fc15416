// The cached lists of todos: todo.list's pages, an entry per project and search. Every write into
// them goes through here, and writes only the entries it changed: a write wakes every view of the
// entry, and most messages concern a todo that a list does not hold.
import { replaceEqualDeep, type InfiniteData, type QueryClient } from '@tanstack/react-query';
import { trpc } from './trpc';
import type { TodoPage, TodoRow } from './router';

export type TodoLists = InfiniteData<TodoPage>;

// A project's lists, searched or not; null: the lists of every project.
export const todoListsKey = (projectId: string | null) =>
  projectId === null ? trpc.todo.list.pathKey() : trpc.todo.list.infiniteQueryKey({ projectId });

const isLists = (data: unknown): data is TodoLists => !!data && Array.isArray((data as TodoLists).pages);

// The search a list entry is narrowed by, if any.
export const listSearch = (queryKey: readonly unknown[]): string | undefined =>
  (queryKey[1] as { input?: { search?: string } } | undefined)?.input?.search;

// The cache's structural sharing for a list entry, page by page: a write through here replaces
// only the page it changed, and comparing the untouched pages field by field (thousands of rows)
// on every write would cost a drop on the board as much as the whole list. A fetched page is
// still compared with the page it replaces, so unchanged rows keep their objects.
export function sharePages(old: unknown, next: unknown): unknown {
  if (!isLists(old) || !isLists(next)) return replaceEqualDeep(old, next);
  const pages = next.pages.map((page, i) => (page === old.pages[i] ? page : replaceEqualDeep(old.pages[i], page)));
  const pageParams = replaceEqualDeep(old.pageParams, next.pageParams);
  const same = pages.length === old.pages.length && pages.every((p, i) => p === old.pages[i]) && pageParams === old.pageParams;
  return same ? old : { ...next, pages, pageParams };
}

export function cachedTodoLists(qc: QueryClient, projectId: string | null): [readonly unknown[], TodoLists][] {
  return qc.getQueriesData<TodoLists>({ queryKey: todoListsKey(projectId) }).filter((e): e is [readonly unknown[], TodoLists] => isLists(e[1]));
}

// What `fn` makes of a page's rows, worked out once per page: a page is replaced, never changed
// in place, so a write for one todo costs the page it changed rather than every loaded row.
export function perPage<T>(fn: (items: readonly TodoRow[]) => T): (items: readonly TodoRow[]) => T {
  const made = new WeakMap<readonly TodoRow[], T>();
  return (items) => {
    if (!made.has(items)) made.set(items, fn(items));
    return made.get(items) as T;
  };
}

const rowsById = perPage((items) => new Map(items.map((r) => [r.id, r])));
const pageRow = (page: TodoPage, todoId: string): TodoRow | undefined => rowsById(page.items).get(todoId);

// The todo's row in the first of `pages` that holds it.
export function rowInPages(pages: readonly TodoPage[], todoId: string): TodoRow | undefined {
  for (const page of pages) {
    const row = pageRow(page, todoId);
    if (row) return row;
  }
  return undefined;
}

function patchLists(qc: QueryClient, projectId: string | null, fn: (lists: TodoLists, queryKey: readonly unknown[]) => TodoLists): void {
  for (const [key, old] of cachedTodoLists(qc, projectId)) {
    const next = fn(old, key);
    if (next !== old) qc.setQueryData<TodoLists>(key, next);
  }
}

// The todo's row, `fn` applied, wherever the lists hold it.
export function patchListedTodo(qc: QueryClient, projectId: string | null, todoId: string, fn: (row: TodoRow) => TodoRow): void {
  patchLists(qc, projectId, (old) => {
    let changed = false;
    const pages = old.pages.map((page) => {
      if (!pageRow(page, todoId)) return page;
      changed = true;
      return { ...page, items: page.items.map((r) => (r.id === todoId ? fn(r) : r)) };
    });
    return changed ? { ...old, pages } : old;
  });
}

export function listedTodo(qc: QueryClient, projectId: string | null, todoId: string): TodoRow | undefined {
  for (const [, lists] of cachedTodoLists(qc, projectId)) {
    const row = rowInPages(lists.pages, todoId);
    if (row) return row;
  }
  return undefined;
}

// A new todo at the top of its project's lists that a search does not narrow.
export function prependListedTodo(qc: QueryClient, row: TodoRow): void {
  patchLists(qc, row.projectId, (old, key) => {
    if (listSearch(key) || rowInPages(old.pages, row.id)) return old;
    const [first, ...rest] = old.pages;
    return { ...old, pages: [{ ...(first ?? { nextCursor: null }), items: [row, ...(first?.items ?? [])] }, ...rest] };
  });
}

export function removeListedTodo(qc: QueryClient, projectId: string, todoId: string): void {
  patchLists(qc, projectId, (old) =>
    rowInPages(old.pages, todoId) ? { ...old, pages: old.pages.map((p) => (pageRow(p, todoId) ? { ...p, items: p.items.filter((r) => r.id !== todoId) } : p)) } : old,
  );
}
