// Everything the board draws for one project, computed from the cached queries: the group cards
// with their rows, the board items with their weights, and the packing into columns.
import { useMemo } from 'react';
import { normalizeStatusFilter, type IsSetupAgent } from '../../../entities/todos';
import { useSnapshotRefresh } from '../api/syncSnapshots';
import { useUiStore } from '../../../entities/board';
import { searchWords as wordsOf } from '../logic/highlight';
import type { BoardFilters } from './types';
import { useBoardQueries } from './useBoardQueries';
import { useLoadedTodos, useRanOnce } from './useLoadedTodos';
import { usePlacedCards } from './usePlacedCards';
import { useGroupItems } from './useGroupItems';
import { useSystemItems, useWorkItems } from './useBoardItems';
import { useBoardLayout } from './useBoardLayout';
import { useExpandedGroups } from './useExpandedGroups';

export type { BoardFilters, BoardItem, ShownGroup } from './types';

const NONE: readonly never[] = [];

export function useBoardModel(opts: {
  projectId: string;
  userId: string | null;
  width: number;
  filters: BoardFilters;
  isSetupAgent: IsSetupAgent;
  readOnly: boolean;
  privateOffered: boolean;
}) {
  const { projectId, userId, filters, readOnly } = opts;
  const status = normalizeStatusFilter(useUiStore((s) => s.boardStatus));
  const mastheadOpen = useUiStore((s) => s.mastheadOpen);
  const openWallCard = useUiStore((s) => s.openWallCard);
  const q = useBoardQueries(projectId, filters, opts.privateOffered);
  const loaded = useLoadedTodos(q.list.data);
  const ranOnce = useRanOnce(loaded);
  useSnapshotRefresh(loaded.pages);
  const { expanded, toggle } = useExpandedGroups();
  const searching = Boolean(q.search);
  const searchWords = useMemo(() => wordsOf(q.search), [q.search]);
  const filtered = status !== 'all' || filters.starredOnly || Boolean(filters.people);

  const placed = usePlacedCards({
    projectId,
    loaded,
    found: q.unified.data,
    searching,
    status,
    filters,
    filtered,
    groups: q.groups.data,
    surfaces: q.surfaces.data,
    userId,
    privateOffered: opts.privateOffered,
    isSetupAgent: opts.isSetupAgent,
  });
  const groupItems = useGroupItems({ cards: placed.cards, expanded, ranOnce, snippets: placed.snippets, searching });
  const work = useWorkItems({ groups: groupItems, waits: q.waits.data, surfaces: q.surfaces.data, searching, filtered, readOnly });
  const system = useSystemItems({
    devices: q.devices.data,
    devicesFailed: q.devices.isError,
    mastheadOpen,
    openWallCard,
    brand: Boolean(q.brand.data),
    searching,
    readOnly,
  });
  const layout = useBoardLayout({
    width: opts.width,
    work: work.weights,
    system: system.weights,
    shapeTail: `${q.search.toLowerCase()}/${filtered}/${filters.showArchived}`,
  });
  const byKey = useMemo(() => new Map([...work.items, ...system.items].map((i) => [i.key, i])), [work, system]);

  return {
    list: q.list,
    loaded,
    groups: q.groups,
    retryDevices: () => void q.devices.refetch(),
    surfaces: q.surfaces.data ?? NONE,
    waits: q.waits.data ?? NONE,
    cards: placed.cards,
    shown: placed.shown,
    layout,
    byKey,
    searching,
    searchWords,
    filtered,
    searchError: q.unified.isError,
    toggle,
  };
}

export type BoardModel = ReturnType<typeof useBoardModel>;
