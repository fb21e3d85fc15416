// The todo browser on a page of its own, for a fixed pseudo todo: its tabs above the panel.
import { useEffect } from 'react';
import { BLANK } from '../address';
import type { OpenPane } from './openPane';
import { acquire, release, request } from '../tabs/tabsStore';
import { BrowserPanel } from './BrowserPanel';
import { TabEntries } from './TabEntries';

export const BROWSER_PAGE_TODO = 'dev-browser-page';

export function BrowserPage({ openPane }: { openPane: OpenPane }) {
  useEffect(() => {
    acquire(BROWSER_PAGE_TODO);
    request(BROWSER_PAGE_TODO, BLANK);
    return () => release(BROWSER_PAGE_TODO);
  }, []);
  return (
    <main className="browser-page">
      <TabEntries todoId={BROWSER_PAGE_TODO} />
      <BrowserPanel todoId={BROWSER_PAGE_TODO} openPane={openPane} />
    </main>
  );
}
