// The side view the page shows, if any (none while something takes the panel's place), reported
// to the store so that agents and other pages of the todo know it.
import { useEffect, useMemo } from 'react';
import { shownView, type Availability } from '../logic/panel';
import type { Replacement } from '../logic/replacement';
import { useCollectedPanelStore, type PanelEntry } from '../stores/collectedPanelStore';

interface Content {
  files: number;
  children: number;
  previews: number;
  browserRequested: boolean;
}

export function usePanelView(todoId: string, instance: string, entry: PanelEntry, content: Content, replacement: Replacement) {
  // Kept between renders: the panel actions derive from it, and an embedding's callback receives
  // them only when they change.
  const hasTerminal = !!entry.terminalTarget;
  const { files, children, previews, browserRequested } = content;
  const available: Availability = useMemo(
    () => ({ changes: files > 0, agents: children > 0, preview: previews > 0, terminal: hasTerminal, browser: browserRequested }),
    [files, children, previews, hasTerminal, browserRequested],
  );
  const view = shownView(entry.view, available);
  const panelShown = !!view && !replacement;
  useEffect(() => {
    useCollectedPanelStore.getState().reportShown(todoId, instance, panelShown ? view : null);
    return () => useCollectedPanelStore.getState().reportShown(todoId, instance, null);
  }, [todoId, instance, panelShown, view]);
  return { available, view, panelShown };
}
