// The "/browser" page: the todo browser full-screen on this application's native panes, for a
// fixed pseudo todo, its tabs above the panel.
import { useEffect } from 'react';
import { BLANK } from '../address';
import { openNativePane } from '../panes/openNativePane';
import { acquire, browserTabsStore, release, request } from '../tabs/tabsStore';
import { BrowserPanel } from './BrowserPanel';
import { TabEntries } from './TabEntries';

const TODO_ID = 'dev-browser-page';

export function BrowserScreen() {
  useEffect(() => {
    acquire(TODO_ID);
    request(TODO_ID, BLANK);
    return () => release(TODO_ID);
  }, []);
  // The panel exists while the browser is open; its last tab closed, the "Browser" entry opens it again.
  const requested = browserTabsStore((s) => s.entries[TODO_ID]?.requested ?? false);
  return (
    <main className="browser-page">
      <TabEntries todoId={TODO_ID} />
      {requested ? <BrowserPanel todoId={TODO_ID} openPane={openNativePane} /> : <p className="browser-empty">No tabs are open.</p>}
    </main>
  );
}
