// The view the board shows: the chosen one where it is offered, the board while searching.
import { useMemo } from 'react';
import { effectiveViewMode, offeredViewModesOf } from '../../../entities/todos';
import { useUiStore } from '../../../entities/board';
import type { LoadedTodos } from '../model/useLoadedTodos';

export function useViewMode(loaded: LoadedTodos, hasMore: boolean, searching: boolean) {
  const chosen = useUiStore((s) => s.boardViewMode);
  // Over the loaded todos: worked out when the list changes, not on each drag event.
  const offered = useMemo(() => offeredViewModesOf(loaded.count, hasMore, loaded.all), [loaded, hasMore]);
  return searching ? 'board' : effectiveViewMode(chosen, offered);
}
