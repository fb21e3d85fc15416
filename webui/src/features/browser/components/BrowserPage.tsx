// The todo browser on a page of its own, for a fixed pseudo todo: its tabs above the panel.
import { useEffect } from 'react';
import { BLANK } from '../address';
import type { OpenPane } from './openPane';
import { acquire, browserTabsStore, release, request } from '../tabs/tabsStore';
import { BrowserPanel } from './BrowserPanel';
import { TabEntries } from './TabEntries';

export const BROWSER_PAGE_TODO = 'dev-browser-page';

export interface BrowserPageProps {
  openPane: OpenPane;
  todoId?: string;
  // False inside a page that has its main landmark already.
  landmark?: boolean;
}

export function BrowserPage({ openPane, todoId = BROWSER_PAGE_TODO, landmark = true }: BrowserPageProps) {
  const Root = landmark ? 'main' : 'div';
  useEffect(() => {
    acquire(todoId);
    request(todoId, BLANK);
    return () => release(todoId);
  }, [todoId]);
  // The panel exists while the browser is open; its last tab closed, the "Browser" entry opens it again.
  const requested = browserTabsStore((s) => s.entries[todoId]?.requested ?? false);
  return (
    <Root className="browser-page">
      <TabEntries todoId={todoId} />
      {requested ? <BrowserPanel key={todoId} todoId={todoId} openPane={openPane} /> : <p className="browser-empty">No tabs are open.</p>}
    </Root>
  );
}
