// The todo browser on a page of its own, for a fixed pseudo todo: its tabs above the panel.
import { useEffect } from 'react';
import { BLANK } from '../address';
import type { OpenPane } from './openPane';
import { acquire, release, request } from '../tabs/tabsStore';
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
  return (
    <Root className="browser-page">
      <TabEntries todoId={todoId} />
      <BrowserPanel key={todoId} todoId={todoId} openPane={openPane} />
    </Root>
  );
}
