// The queries the board is drawn from: the project's todos under the filters, the search's hits,
// the groups, surfaces, waits and machines, and the brand while the masthead is open.
import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { deviceListQuery } from '../../../entities/devices';
import { useProjectGroups } from '../../../entities/projects';
import { useTodoList, useTodoSearch } from '../../../entities/todos';
import { useBusinessContext } from '../api/businessContext';
import { useSurfaces } from '../api/surfaces';
import { useWaits } from '../api/waits';
import { SEARCH_DEBOUNCE_MS, useUiStore } from '../../../entities/board';
import type { BoardFilters } from './types';

function useDebounced<T>(value: T, ms: number): T {
  const [v, setV] = useState(value);
  useEffect(() => {
    const t = setTimeout(() => setV(value), ms);
    return () => clearTimeout(t);
  }, [value, ms]);
  return v;
}

export function useBoardQueries(projectId: string, filters: BoardFilters, privateOffered: boolean) {
  const search = useDebounced(filters.searchText.trim(), SEARCH_DEBOUNCE_MS);
  const list = useTodoList(projectId, {
    search: search || undefined,
    starredOnly: filters.starredOnly,
    contributorIds: filters.people ? [...filters.people] : undefined,
    includePrivate: privateOffered,
  });
  const unified = useTodoSearch(search, projectId);
  const groups = useProjectGroups(projectId);
  const surfaces = useSurfaces(projectId);
  const waits = useWaits();
  const devices = useQuery(deviceListQuery());
  const mastheadOpen = useUiStore((s) => s.mastheadOpen);
  const brand = useBusinessContext(projectId, mastheadOpen);
  return { search, list, unified, groups, surfaces, waits, devices, brand };
}

export type BoardQueries = ReturnType<typeof useBoardQueries>;
