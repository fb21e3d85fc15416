// The group cards and their todos: each loaded page narrowed by the status and people filters and
// placed once, the pages' buckets joined, and the cards shared with the previous computation, so
// a drop places one page and leaves every untouched card the object it was. A search places the
// list and the search's finds together.
import { useMemo, useRef } from 'react';
import type { BoardSurface, ProjectGroup, Todo } from '../../../lib/api/router';
import { passesPeopleFilter, passesStatusFilter, type IsSetupAgent, type StatusFilterId, type useTodoSearch } from '../../../entities/todos';
import { bucketTodos, cardsFor, type Buckets, type GroupCard } from '../logic/groups';
import { joinBuckets, shareBuckets, type Joined } from '../../../lib/api/pageBuckets';
import { shareCards } from '../logic/share';
import type { LoadedTodos } from './useLoadedTodos';
import type { BoardFilters } from './types';

// One page of the list, narrowed by the status and people filters and placed on the cards.
interface PlacedPage {
  shown: Todo[];
  buckets: Buckets;
}

export interface PlacedCards {
  cards: GroupCard[];
  // The todos the filters let through, in list order, joined when first asked for.
  shown(): readonly Todo[];
  // The search's message snippets by todo.
  snippets: ReadonlyMap<string, string[]>;
}

const NONE: readonly never[] = [];

export function usePlacedCards(opts: {
  projectId: string;
  loaded: LoadedTodos;
  found: ReturnType<typeof useTodoSearch>['data'];
  searching: boolean;
  status: StatusFilterId;
  filters: BoardFilters;
  filtered: boolean;
  groups: readonly ProjectGroup[] | undefined;
  surfaces: readonly BoardSurface[] | undefined;
  userId: string | null;
  privateOffered: boolean;
  isSetupAgent: IsSetupAgent;
}): PlacedCards {
  const { projectId, loaded, found, searching, status, filters, filtered, groups, surfaces, userId, privateOffered, isSetupAgent } = opts;
  const shared = useRef<{ joined: Joined<Todo> | null; cards: Map<string, GroupCard>; pages: readonly PlacedPage[] }>({ joined: null, cards: new Map(), pages: NONE });
  // Pages placed under the current filters and groups; a page the cache did not replace is not
  // placed again. Of the groups, placing reads which are archived alone: the groups fetched again
  // after a drop (their totals) keep every page placed.
  const archived = (groups ?? NONE).filter((g) => g.archived).map((g) => g.slug).join('\n');
  const placedPages = useMemo(
    () => new WeakMap<object, PlacedPage>(),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new cache whenever what placing a page depends on changes
    [status, filters.people, archived, userId, privateOffered, isSetupAgent, filtered],
  );

  return useMemo(() => {
    const finds = (found?.todos ?? []).filter((t) => t.projectId === projectId);
    const messageHits = (found?.hits ?? []).filter((h) => !h.projectId || h.projectId === projectId);
    const narrow = (todos: readonly Todo[]) => todos.filter((t) => passesStatusFilter(status, t, isSetupAgent) && passesPeopleFilter(t, filters.people));
    const placement = { groups: groups ?? NONE, surfaces: surfaces ?? NONE, userId, filtered, showArchived: filters.showArchived, privateOffered };
    let shown: () => readonly Todo[];
    let joined: Joined<Todo> | null = null;
    let buckets: Buckets;
    let hits: ReadonlySet<string> | null = null;
    let placedList: readonly PlacedPage[] = NONE;
    if (searching) {
      const all = loaded.all();
      const known = new Set(all.map((t) => t.id));
      hits = new Set([...all.map((t) => t.id), ...finds.map((t) => t.id), ...messageHits.map((h) => h.todoId)]);
      const narrowed = narrow([...all, ...finds.filter((t) => !known.has(t.id))]);
      buckets = bucketTodos(narrowed, { ...placement, hits });
      shown = () => narrowed;
    } else {
      const pages = loaded.pages.map((page, i) => {
        let placed = placedPages.get(page);
        if (!placed) {
          const kept = narrow(page.items);
          placed = { shown: kept, buckets: shareBuckets(shared.current.pages[i]?.buckets, bucketTodos(kept, { ...placement, hits: null })) };
          placedPages.set(page, placed);
        }
        return placed;
      });
      placedList = pages;
      let narrowed: Todo[] | null = null;
      shown = () => (narrowed ??= pages.flatMap((p) => p.shown));
      joined = joinBuckets(
        pages.map((p) => p.buckets),
        shared.current.joined,
      );
      buckets = joined.lists;
    }
    const cards = shareCards(shared.current.cards, cardsFor(buckets, { ...placement, hits }));
    shared.current = { joined, cards: new Map(cards.map((c) => [c.slug, c])), pages: placedList };
    const snippets = new Map<string, string[]>();
    for (const h of messageHits) if (h.snippet) snippets.set(h.todoId, [...(snippets.get(h.todoId) ?? []), h.snippet]);
    return { cards, shown, snippets };
  }, [loaded, placedPages, found, searching, status, filters.people, filters.showArchived, groups, surfaces, filtered, projectId, userId, privateOffered, isSetupAgent]);
}
