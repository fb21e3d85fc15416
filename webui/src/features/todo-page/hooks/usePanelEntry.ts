// The side panel entry of a todo, held while the page shows it.
import { useEffect } from 'react';
import { DEFAULT_PANEL, useCollectedPanelStore, type PanelEntry } from '../stores/collectedPanelStore';

export function usePanelEntry(todoId: string, instance: string): PanelEntry {
  useEffect(() => {
    const s = useCollectedPanelStore.getState();
    s.acquire(todoId, instance);
    return () => useCollectedPanelStore.getState().release(todoId, instance);
  }, [todoId, instance]);
  return useCollectedPanelStore((s) => s.entries[todoId] ?? DEFAULT_PANEL);
}
