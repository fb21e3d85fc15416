// The todo browser on a page of its own, for a fixed pseudo todo: its tabs above the panel.
import { useEffect } from 'react';
import { BLANK } from '../address';
import type { OpenPane } from './openPane';
import { acquire, release, request } from '../tabs/tabsStore';
import { BrowserPanel } from './BrowserPanel';
import { TabEntries } from './TabEntries';

export const BROWSER_PAGE_TODO = 'dev-browser-page';

export function BrowserPage({ openPane, todoId = BROWSER_PAGE_TODO }: { openPane: OpenPane; todoId?: string }) {
  useEffect(() => {
    acquire(todoId);
    request(todoId, BLANK);
    return () => release(todoId);
  }, [todoId]);
  return (
    <main className="browser-page">
      <TabEntries todoId={todoId} />
      <BrowserPanel key={todoId} todoId={todoId} openPane={openPane} />
    </main>
  );
}
