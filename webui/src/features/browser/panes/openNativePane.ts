// Opening a native pane over a placeholder element: created hidden, shown once wanted and
// visible, re-placed as the layout changes, destroyed by dispose.
import { invoke } from '../../../lib/desktop/ipc';
import { nativeBrowserLog } from '../logs';
import { asError } from './errors';
import { ensureEventListener, removeRoute, setRoute } from './events';
import { boundsOf, measure, Placement } from './placement';
import { paneRpc } from './rpc';
import type { BrowserFrame, NativePane, PaneEvent } from './types';

const log = nativeBrowserLog;
// How long a request waits for a new pane's first page before it is tried anyway.
export const FIRST_PAGE_MS = 10_000;

function logged(what: string, p: Promise<unknown>): void {
  p.catch((e: unknown) => log.warn(`${what} failed:`, e));
}

// Navigation numbers tie the pane's load events to requests: events of a page that an earlier
// request started are dropped, and a refused navigation makes the page that stayed count again.
class Navigation {
  private counter = 0;
  current = 0;
  private confirmed = 0;

  async navigate(id: string, url: string): Promise<void> {
    const nav = ++this.counter;
    this.current = nav;
    try {
      await invoke('browser_navigate', { id, url, nav });
      this.confirmed = nav;
    } catch (e) {
      if (this.current === nav) this.current = this.confirmed;
      throw asError(e);
    }
  }

  wants(e: PaneEvent): boolean {
    return e.kind !== 'load' || e.nav >= this.current;
  }
}

export async function openNativePane(
  placeholder: HTMLElement,
  id: string,
  startUrl: string,
  onEvent: (e: PaneEvent) => void,
): Promise<NativePane> {
  try {
    await ensureEventListener();
  } catch (e) {
    throw asError(e);
  }
  const nav = new Navigation();
  // A new pane starts loading its first page as it is made, and the native side fails every
  // evaluation that is under way when a page commits: a request sent before that would always
  // fail with "navigated away", so requests wait (bounded) for the first commit. Navigations
  // wait too: a first page committing after a navigation was asked for would carry that
  // navigation's number and be taken for its page.
  let firstPageSeen!: () => void;
  const firstPage = new Promise<void>((resolve) => (firstPageSeen = resolve));
  const firstPageTimer = setTimeout(() => firstPageSeen(), FIRST_PAGE_MS);
  firstPage.then(() => clearTimeout(firstPageTimer));
  const route = (e: PaneEvent) => {
    if (e.kind === 'load') firstPageSeen();
    if (nav.wants(e)) onEvent(e);
  };
  setRoute(id, route);
  const first = measure(placeholder, false);
  try {
    await invoke('browser_create', { id, url: startUrl, bounds: boundsOf(first), visible: false });
  } catch (e) {
    removeRoute(id, route);
    firstPageSeen();
    throw asError(e);
  }

  const placement = new Placement(id, placeholder);
  placement.watch();
  let disposed = false;
  const frame: BrowserFrame = {
    element: placeholder,
    rpc: (method, params) => firstPage.then(() => paneRpc(id, method, params)),
    navigate: (url) => firstPage.then(() => nav.navigate(id, url)),
    go: (url) => logged(`navigation of ${id}`, firstPage.then(() => nav.navigate(id, url))),
    back: () => logged(`browser_history ${id}`, firstPage.then(() => invoke('browser_history', { id, delta: -1 }))),
    forward: () => logged(`browser_history ${id}`, firstPage.then(() => invoke('browser_history', { id, delta: 1 }))),
    reload: () => logged(`browser_reload ${id}`, firstPage.then(() => invoke('browser_reload', { id }))),
    hooks: { init: null, fetch: null, error: null },
  };
  return {
    frame,
    setWanted: (flag) => placement.setWanted(flag),
    dispose: () => {
      if (disposed) return;
      disposed = true;
      firstPageSeen();
      removeRoute(id, route);
      placement.dispose();
      logged(`browser_destroy ${id}`, invoke('browser_destroy', { id }));
    },
  };
}
