// The loaded pages of the project's list, read page by page: a drop replaces one page, and what
// the board asks of the list (how many, one todo by id, those seen running) then costs that page
// rather than every loaded todo.
import { useMemo, useRef } from 'react';
import type { Todo, TodoPage } from '../../../lib/api/router';
import { perPage, rowInPages } from '../../../lib/api/todoLists';
import { isRunning } from '../logic/groups';

export interface LoadedTodos {
  pages: readonly TodoPage[];
  count: number;
  find(todoId: string): Todo | undefined;
  // Every loaded todo in list order, joined when first asked for.
  all(): readonly Todo[];
}

const NONE: readonly never[] = [];

export function useLoadedTodos(data: { pages: readonly TodoPage[] } | undefined): LoadedTodos {
  return useMemo(() => {
    const pages = data?.pages ?? NONE;
    let all: Todo[] | null = null;
    return {
      pages,
      count: pages.reduce((n, p) => n + p.items.length, 0),
      find: (todoId) => rowInPages(pages, todoId),
      all: () => (all ??= pages.flatMap((p) => p.items)),
    };
  }, [data]);
}

// Each page's running todos, found once per page.
const runningIds = perPage((items): readonly string[] => items.filter(isRunning).map((t) => t.id));

// Todos seen running (RUNNING, COMPACTING, STOPPING) while the page is open: their cards keep them.
// Gathered while rendering rather than in an effect, which would draw the board a second time
// for every change of the list, and a todo that starts running would first show without it.
export function useRanOnce(loaded: LoadedTodos): ReadonlySet<string> {
  const seen = useRef<ReadonlySet<string>>(new Set());
  return useMemo(() => {
    const added = loaded.pages.flatMap((p) => runningIds(p.items)).filter((id) => !seen.current.has(id));
    if (added.length) seen.current = new Set([...seen.current, ...added]);
    return seen.current;
  }, [loaded]);
}
