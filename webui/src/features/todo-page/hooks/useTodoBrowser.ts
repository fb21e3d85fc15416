// The todo's embedded browser while the page wants it, and the panel's browser view when it is
// asked to show. True once the todo's browser was asked for.
import { useEffect } from 'react';
import { acquire as acquireBrowser, browserTabsStore, onShowBrowser, release as releaseBrowser } from '../../browser';
import { useCollectedPanelStore } from '../stores/collectedPanelStore';

// `enroll`: the browser's session starts as soon as the page is idle, not on first use.
export function useTodoBrowser(todoId: string, wanted: boolean, enroll: boolean): boolean {
  useEffect(() => {
    if (!wanted) return;
    acquireBrowser(todoId, { enroll });
    return () => releaseBrowser(todoId);
  }, [wanted, todoId, enroll]);
  useEffect(() => onShowBrowser((id) => id === todoId && useCollectedPanelStore.getState().setView(todoId, 'browser')), [todoId]);
  return browserTabsStore((s) => s.entries[todoId]?.requested ?? false);
}
