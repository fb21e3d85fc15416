// The sidebar's groups over the list's pages: each page bucketed by group once, the pages'
// buckets joined and only the groups whose todos changed sorted again, and a group whose todos
// stayed kept as the object it was, so that a write into one page (a drop on the board, a push)
// costs that page and the groups it changed, not every loaded todo.
import { useMemo, useRef } from 'react';
import type { ProjectGroup, Todo, TodoPage } from '../../lib/api/router';
import { rowInPages } from '../../lib/api/todoLists';
import { joinBuckets, sameItems, shareBuckets, type Buckets, type Joined } from '../../lib/api/pageBuckets';
import { assembleGroups, bucketByGroup, byActivity, listedGroups, passesPeopleFilter, type PeopleSelection, type TodoGroup } from '../../entities/todos';

const NONE: readonly never[] = [];

interface Shared {
  pages: readonly Buckets<Todo>[];
  joined: Joined<Todo> | null;
  groups: ReadonlyMap<string, TodoGroup>;
}

export function useSidebarGroups(opts: {
  pages: readonly TodoPage[];
  groups: readonly ProjectGroup[];
  people: PeopleSelection;
  activeTodoId: string | null;
  exclude: ReadonlySet<string>;
}): TodoGroup[] {
  const { pages, groups, people, activeTodoId, exclude } = opts;
  const fresh = listedGroups(groups);
  // The groups fetched again (their totals after a drop) are the same groups: the sidebar keeps
  // its pages bucketed while their slugs, names and order stay.
  const listing = fresh.map((g) => `${g.slug}\t${g.name}`).join('\n');
  // eslint-disable-next-line react-hooks/exhaustive-deps -- `listing` holds what the sidebar reads of the groups
  const listed = useMemo(() => fresh, [listing]);
  const shared = useRef<Shared>({ pages: NONE, joined: null, groups: new Map() });
  // The pages bucketed under the current filter, groups and open todo.
  const bucketed = useMemo(
    () => new WeakMap<readonly Todo[], Buckets<Todo>>(),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new cache whenever what bucketing a page depends on changes
    [people, listed, activeTodoId, exclude],
  );
  return useMemo(() => {
    const prev = shared.current;
    const tags = new Set(listed.map((g) => g.slug));
    const shown = (t: Todo) => passesPeopleFilter(t, people) && t.status !== 'DELETED' && !exclude.has(t.id);
    const found = activeTodoId ? rowInPages(pages, activeTodoId) : undefined;
    const active = found && shown(found) ? found : undefined;
    const buckets = pages.map((page, i) => {
      let b = bucketed.get(page.items);
      if (!b) {
        b = shareBuckets(prev.pages[i], bucketByGroup(page.items.filter((t) => t !== active && shown(t)), tags));
        bucketed.set(page.items, b);
      }
      return b;
    });
    const joined = joinBuckets(buckets, prev.joined, (parts) => parts.flat().sort(byActivity));
    const kept = new Map<string, TodoGroup>();
    const out = assembleGroups(listed, (key) => joined.lists.get(key) ?? NONE, active, Boolean(people)).map((g) => {
      const old = prev.groups.get(g.key);
      const group = old && old.label === g.label && sameItems(old.todos, g.todos) ? old : g;
      kept.set(g.key, group);
      return group;
    });
    shared.current = { pages: buckets, joined, groups: kept };
    return out;
  }, [pages, listed, people, activeTodoId, exclude, bucketed]);
}
