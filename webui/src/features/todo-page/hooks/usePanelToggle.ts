// Opening the side panel without a choice (its default view; the browser at a blank page when no
// other view has content) and closing it.
import { useCallback } from 'react';
import { openAt } from '../../browser';
import { defaultView, type Availability } from '../logic/panel';
import { useCollectedPanelStore } from '../stores/collectedPanelStore';

const BLANK = 'about:blank';

export function usePanelToggle(todoId: string, available: Availability) {
  const openDefault = useCallback(() => {
    const v = defaultView(available);
    if (v === 'browser') openAt(todoId, BLANK);
    useCollectedPanelStore.getState().setView(todoId, v);
  }, [available, todoId]);
  const closePanel = useCallback(() => useCollectedPanelStore.getState().close(todoId), [todoId]);
  return { openDefault, closePanel };
}
