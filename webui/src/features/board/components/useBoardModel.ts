// Everything the board draws for one project, computed from the cached queries: the group cards
// with their rows, the board items with their weights, and the packing into columns.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import type { Todo } from '../../../lib/api/router';
import { deviceListQuery } from '../../../entities/devices';
import { useProjectGroups } from '../../../entities/projects';
import { normalizeStatusFilter, passesPeopleFilter, passesStatusFilter, useTodoList, useTodoSearch, type IsSetupAgent, type PeopleSelection } from '../../../entities/todos';
import { planBoard, type BoardLayout, type LayoutItem, type LayoutMemory } from '../logic/columns';
import { bucketTodos, cardsFor, isRunning, visibleRows, type Buckets, type GroupCard } from '../logic/groups';
import { BOARD_CARD_WEIGHT, CHROME_WEIGHTS, NEW_GROUP_WEIGHT, groupWeight, isChromeCard, mastheadWeight, scheduledWeight, type ChromeCardId } from '../logic/weights';
import { useBusinessContext } from '../api/businessContext';
import { useSurfaces } from '../api/surfaces';
import { useWaits } from '../api/waits';
import { useSnapshotRefresh } from '../api/syncSnapshots';
import { SEARCH_DEBOUNCE_MS, useUiStore } from '../../../entities/board';
import { searchWords as wordsOf } from '../logic/highlight';
import { joinBuckets, sameItems, shareCards, type Joined } from '../logic/share';

const DEVICE_WEIGHT = 3;
const ADD_DEVICE_WEIGHT = 2;

export interface BoardFilters {
  searchText: string;
  starredOnly: boolean;
  showArchived: boolean;
  people: PeopleSelection;
}

export interface ShownGroup {
  card: GroupCard;
  rows: Todo[];
  hidden: number;
  expanded: boolean;
  // Expanded by the user, and would hide rows again when collapsed.
  canCollapse: boolean;
  hitRows: Map<string, string[]>;
}

export type BoardItem =
  | { kind: 'scheduled'; key: string }
  | { kind: 'group'; key: string; group: ShownGroup }
  | { kind: 'surface'; key: string; surfaceId: string }
  | { kind: 'new-group'; key: string }
  | { kind: 'masthead'; key: string }
  | { kind: 'chrome'; key: string; card: ChromeCardId }
  | { kind: 'device'; key: string; deviceId: string; name: string }
  | { kind: 'devices-failed'; key: string }
  | { kind: 'add-device'; key: string };

// The previous computation's groups, by slug, for structural sharing.
interface Shared {
  joined: Joined | null;
  ranOnce: ReadonlySet<string> | null;
  cards: Map<string, GroupCard>;
  groups: Map<string, { item: BoardItem & { kind: 'group' }; weight: number }>;
}

// One page of the list, narrowed by the status and people filters and placed on the cards.
interface PlacedPage {
  shown: Todo[];
  buckets: Buckets;
}

const NONE: readonly never[] = [];

function useDebounced<T>(value: T, ms: number): T {
  const [v, setV] = useState(value);
  useEffect(() => {
    const t = setTimeout(() => setV(value), ms);
    return () => clearTimeout(t);
  }, [value, ms]);
  return v;
}

// Todos seen running (RUNNING, COMPACTING, STOPPING) while the page is open: their cards keep them.
// Gathered while rendering rather than in an effect, which would draw the board a second time
// for every change of the list, and a todo that starts running would first show without it.
function useRanOnce(todos: readonly Todo[]): ReadonlySet<string> {
  const seen = useRef<ReadonlySet<string>>(new Set());
  return useMemo(() => {
    const added = todos.filter((t) => isRunning(t) && !seen.current.has(t.id)).map((t) => t.id);
    if (added.length) seen.current = new Set([...seen.current, ...added]);
    return seen.current;
  }, [todos]);
}

export function useBoardModel(opts: {
  projectId: string;
  userId: string | null;
  width: number;
  filters: BoardFilters;
  isSetupAgent: IsSetupAgent;
  readOnly: boolean;
  privateOffered: boolean;
}) {
  const { projectId, filters } = opts;
  const status = normalizeStatusFilter(useUiStore((s) => s.boardStatus));
  const search = useDebounced(filters.searchText.trim(), SEARCH_DEBOUNCE_MS);
  const list = useTodoList(projectId, {
    search: search || undefined,
    starredOnly: filters.starredOnly,
    contributorIds: filters.people ? [...filters.people] : undefined,
    includePrivate: opts.privateOffered,
  });
  const unified = useTodoSearch(search, projectId);
  const groups = useProjectGroups(projectId);
  const surfaces = useSurfaces(projectId);
  const waits = useWaits();
  const devices = useQuery(deviceListQuery());
  const mastheadOpen = useUiStore((s) => s.mastheadOpen);
  const openWallCard = useUiStore((s) => s.openWallCard);
  const brand = useBusinessContext(projectId, mastheadOpen);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const memory = useRef<LayoutMemory | null>(null);
  const shared = useRef<Shared>({ joined: null, ranOnce: null, cards: new Map(), groups: new Map() });

  const loaded = useMemo(() => list.data?.pages.flatMap((p) => p.items) ?? [], [list.data]);
  const ranOnce = useRanOnce(loaded);
  useSnapshotRefresh(loaded);
  const searching = Boolean(search);
  const searchWords = useMemo(() => wordsOf(search), [search]);
  const filtered = status !== 'all' || filters.starredOnly || Boolean(filters.people);

  // Pages placed under the current filters and groups; a page the cache did not replace is not
  // placed again.
  const placedPages = useMemo(
    () => new WeakMap<object, PlacedPage>(),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new cache whenever what placing a page depends on changes
    [status, filters.people, groups.data, opts.userId, opts.privateOffered, opts.isSetupAgent, filtered],
  );

  const model = useMemo(() => {
    const found = (unified.data?.todos ?? []).filter((t) => t.projectId === projectId);
    const messageHits = (unified.data?.hits ?? []).filter((h) => !h.projectId || h.projectId === projectId);
    const narrow = (todos: readonly Todo[]) => todos.filter((t) => passesStatusFilter(status, t, opts.isSetupAgent) && passesPeopleFilter(t, filters.people));
    const placement = {
      groups: groups.data ?? NONE,
      surfaces: surfaces.data ?? NONE,
      userId: opts.userId,
      filtered,
      showArchived: filters.showArchived,
      privateOffered: opts.privateOffered,
    };
    const prev = shared.current;
    let narrowed: Todo[];
    let joined: Joined | null = null;
    let buckets: Buckets;
    let hits: ReadonlySet<string> | null = null;
    if (searching) {
      const known = new Set(loaded.map((t) => t.id));
      hits = new Set([...loaded.map((t) => t.id), ...found.map((t) => t.id), ...messageHits.map((h) => h.todoId)]);
      narrowed = narrow([...loaded, ...found.filter((t) => !known.has(t.id))]);
      buckets = bucketTodos(narrowed, { ...placement, hits });
    } else {
      const pages = (list.data?.pages ?? NONE).map((page) => {
        let placed = placedPages.get(page);
        if (!placed) {
          const shown = narrow(page.items);
          placed = { shown, buckets: bucketTodos(shown, { ...placement, hits: null }) };
          placedPages.set(page, placed);
        }
        return placed;
      });
      narrowed = pages.flatMap((p) => p.shown);
      joined = joinBuckets(pages.map((p) => p.buckets), prev.joined);
      buckets = joined.todos;
    }
    const cards = shareCards(prev.cards, cardsFor(buckets, { ...placement, hits }));
    const next: Shared = { joined, ranOnce, cards: new Map(cards.map((c) => [c.slug, c])), groups: new Map() };
    const snippets = new Map<string, string[]>();
    for (const h of messageHits) if (h.snippet) snippets.set(h.todoId, [...(snippets.get(h.todoId) ?? []), h.snippet]);

    const work: BoardItem[] = [];
    const weights: LayoutItem[] = [];
    const add = (item: BoardItem, weight: number) => {
      work.push(item);
      weights.push({ key: item.key, weight });
    };
    const waitList = waits.data ?? [];
    if (waitList.length && !searching) add({ kind: 'scheduled', key: 'scheduled' }, scheduledWeight(waitList));
    for (const card of cards) {
      const open = searching || expanded.has(card.slug);
      const old = prev.groups.get(card.slug);
      // An unchanged group keeps its item, so its card's view is not drawn again.
      if (old && !searching && old.item.group.card === card && old.item.group.expanded === open && !old.item.group.hitRows.size && prev.ranOnce === ranOnce) {
        next.groups.set(card.slug, old);
        add(old.item, old.weight);
        continue;
      }
      const { rows, hidden } = visibleRows(card.todos, ranOnce, open);
      const hitRows = new Map(rows.filter((t) => snippets.has(t.id)).map((t) => [t.id, snippets.get(t.id)!]));
      const hitCount = [...hitRows.values()].reduce((n, l) => n + l.length, 0);
      const canCollapse = !searching && expanded.has(card.slug) && visibleRows(card.todos, ranOnce, false).hidden > 0;
      const was = old?.item.group;
      const same = was && was.card === card && was.hidden === hidden && was.expanded === open && was.canCollapse === canCollapse && !hitRows.size && !was.hitRows.size && sameItems(was.rows, rows);
      const entry =
        same && old
          ? old
          : {
              item: { kind: 'group' as const, key: `group:${card.slug}`, group: { card, rows, hidden, expanded: open, canCollapse, hitRows } },
              weight: groupWeight({ surfaces: card.surfaces.length, hitRows: hitCount, rowsHidden: hidden > 0, shown: rows }),
            };
      next.groups.set(card.slug, entry);
      add(entry.item, entry.weight);
    }
    shared.current = next;
    if (!searching) {
      for (const s of surfaces.data ?? []) if (s.group == null) add({ kind: 'surface', key: `surface:${s.id}`, surfaceId: s.id }, BOARD_CARD_WEIGHT);
    }
    if (!opts.readOnly && !searching && !filtered) add({ kind: 'new-group', key: 'new-group' }, NEW_GROUP_WEIGHT);

    const system: BoardItem[] = [];
    const systemWeights: LayoutItem[] = [];
    if (!searching) {
      const online = (devices.data ?? []).some((x) => x.status === 'ONLINE');
      if (mastheadOpen) {
        system.push({ kind: 'masthead', key: 'masthead' });
        systemWeights.push({ key: 'masthead', weight: mastheadWeight({ brand: Boolean(brand.data), deviceTiles: online }) });
      }
      if (isChromeCard(openWallCard)) {
        system.push({ kind: 'chrome', key: `chrome:${openWallCard}`, card: openWallCard });
        systemWeights.push({ key: `chrome:${openWallCard}`, weight: CHROME_WEIGHTS[openWallCard] });
      }
      // A machine list that failed is not an empty one: the board says so rather than show none.
      if (!devices.data && devices.isError) {
        system.push({ kind: 'devices-failed', key: 'devices-failed' });
        systemWeights.push({ key: 'devices-failed', weight: DEVICE_WEIGHT });
      }
      for (const d of (devices.data ?? []).filter((x) => x.status === 'ONLINE')) {
        system.push({ kind: 'device', key: `device:${d.id}`, deviceId: d.id, name: d.name });
        systemWeights.push({ key: `device:${d.id}`, weight: DEVICE_WEIGHT });
      }
      if (!opts.readOnly) {
        system.push({ kind: 'add-device', key: 'add-device' });
        systemWeights.push({ key: 'add-device', weight: ADD_DEVICE_WEIGHT });
      }
    }
    return { cards, work, weights, system, systemWeights, narrowed };
  }, [loaded, list.data, placedPages, unified.data, searching, status, filters.people, filters.showArchived, groups.data, surfaces.data, waits.data, devices.data, devices.isError, mastheadOpen, openWallCard, brand.data, expanded, ranOnce, filtered, projectId, opts.userId, opts.privateOffered, opts.readOnly, opts.isSetupAgent]);

  const layout: BoardLayout = useMemo(() => {
    const plan = planBoard({
      width: opts.width,
      work: model.weights,
      system: model.systemWeights,
      shapeTail: `${search.toLowerCase()}/${filtered}/${filters.showArchived}`,
      memory: memory.current,
    });
    return plan;
  }, [model, opts.width, search, filtered, filters.showArchived]);
  useEffect(() => {
    memory.current = layout.memory;
  }, [layout]);

  const byKey = useMemo(() => new Map([...model.work, ...model.system].map((i) => [i.key, i])), [model]);
  const toggle = useCallback(
    (slug: string) =>
      setExpanded((s) => {
        const next = new Set(s);
        if (next.has(slug)) next.delete(slug);
        else next.add(slug);
        return next;
      }),
    [],
  );

  return {
    list,
    loaded,
    groups,
    retryDevices: () => void devices.refetch(),
    surfaces: surfaces.data ?? NONE,
    waits: waits.data ?? NONE,
    cards: model.cards,
    shown: model.narrowed,
    layout,
    byKey,
    searching,
    searchWords,
    filtered,
    searchError: unified.isError,
    toggle,
  };
}
