// Every todo's browser: its tabs, shared by the user and the todo's agent. The entries are a
// small global store the panel and the side panel render; beside them the module keeps, per
// todo, who holds the browser, its CDP session and a start that waits for an idle moment.
import { create } from 'zustand';
import type { NativeDocumentResponse } from '../../../lib/desktop/ipc';
import { scramjetLog } from '../logs';
import { BLANK } from '../address';
import type { BrowserFrame } from '../panes/types';
import type { ResourceCallbacks, ResourceSession } from '../cdp/session';
import type { ResourceTab } from '../cdp/targets';
import { readSavedTabs, removeSavedTabs, writeSavedTabs } from './savedTabs';

export type BrowserTab = ResourceTab;
type StartSession = (todoId: string, callbacks: ResourceCallbacks) => ResourceSession;

export const FIRST_TAB_ID = 'scramjet-page';
const IDLE_START_TIMEOUT_MS = 5_000;

export interface BrowserEntry {
  requested: boolean;
  initialUrl: string;
  cdpToken: string | null;
  tabs: BrowserTab[];
  activeTabId: string;
}

// The tab the entry shows, if it has one yet.
export const activeTabOf = (e: BrowserEntry): BrowserTab | undefined => e.tabs.find((t) => t.id === e.activeTabId);

const newEntry = (): BrowserEntry => ({ requested: false, initialUrl: BLANK, cdpToken: null, tabs: [], activeTabId: FIRST_TAB_ID });

export const browserTabsStore = create<{ entries: Record<string, BrowserEntry> }>()(() => ({ entries: {} }));

const log = scramjetLog;

interface Holder {
  count: number;
  session: ResourceSession | null;
  loading: boolean;
  idle: (() => void) | null;
  // The panes' frames by tab: a session that starts after a pane opened still gets them.
  frames: Map<string, BrowserFrame>;
}
const holders = new Map<string, Holder>();
const holder = (todoId: string): Holder => {
  let h = holders.get(todoId);
  if (!h) holders.set(todoId, (h = { count: 0, session: null, loading: false, idle: null, frames: new Map() }));
  return h;
};

let tabCounter = 0;
const freshTabId = () => `${FIRST_TAB_ID}-${++tabCounter}`;

// The CDP server's module stays out of the start chunk until a todo's browser needs it.
let loadCdp: () => Promise<StartSession> = () => import('../cdp/session').then((m) => m.startScramjetResource);
export function setCdpLoader(load: () => Promise<StartSession>): void {
  loadCdp = load;
}

// Showing the browser view of a todo belongs to whoever draws its side panel.
const showListeners = new Set<(todoId: string) => void>();
export function onShowBrowser(fn: (todoId: string) => void): () => void {
  showListeners.add(fn);
  return () => showListeners.delete(fn);
}
const showBrowser = (todoId: string) => {
  for (const fn of [...showListeners]) fn(todoId);
};

const get = (todoId: string): BrowserEntry | undefined => browserTabsStore.getState().entries[todoId];

function put(todoId: string, change: Partial<BrowserEntry>): BrowserEntry {
  const next = { ...(get(todoId) ?? newEntry()), ...change };
  browserTabsStore.setState((s) => ({ entries: { ...s.entries, [todoId]: next } }));
  return next;
}

function save(todoId: string, e: BrowserEntry): void {
  writeSavedTabs(todoId, e.tabs, activeTabOf(e)?.url);
}

function callbacks(todoId: string): ResourceCallbacks {
  return {
    onToken: (token) => setToken(todoId, token),
    onTabUrl: (tabId, url, title) => setUrl(todoId, tabId, url, title),
    wakeTab: (tabId) => {
      request(todoId, BLANK);
      activateTab(todoId, tabId);
      showBrowser(todoId);
    },
    openTab: (url) => {
      const id = openTab(todoId, url);
      showBrowser(todoId);
      return id;
    },
    closeTab: (tabId) => closeTab(todoId, tabId),
    activateTab: (tabId) => activateTab(todoId, tabId),
    tabs: () => get(todoId)?.tabs ?? [],
    activeTabId: () => get(todoId)?.activeTabId ?? FIRST_TAB_ID,
  };
}

function startSession(todoId: string): void {
  const h = holder(todoId);
  if (h.session || h.loading) return;
  h.idle?.();
  h.idle = null;
  h.loading = true;
  loadCdp().then(
    (start) => {
      if (!h.loading || holders.get(todoId) !== h) return;
      h.loading = false;
      knowSavedTabs(todoId);
      const started = start(todoId, callbacks(todoId));
      h.session = started;
      for (const [tabId, frame] of h.frames) started.setFrame(tabId, frame);
    },
    () => {
      h.loading = false;
      log.warn('resource module failed to load');
    },
  );
}

function whenIdle(fn: () => void): () => void {
  if (typeof window !== 'undefined' && typeof window.requestIdleCallback === 'function') {
    const handle = window.requestIdleCallback(fn, { timeout: IDLE_START_TIMEOUT_MS });
    return () => window.cancelIdleCallback(handle);
  }
  const timer = setTimeout(fn, 0);
  return () => clearTimeout(timer);
}

export function acquire(todoId: string, { enroll = true }: { enroll?: boolean } = {}): void {
  const h = holder(todoId);
  h.count++;
  if (!get(todoId)) put(todoId, {});
  if (enroll && !h.session && !h.loading && !h.idle) {
    h.idle = whenIdle(() => {
      h.idle = null;
      startSession(todoId);
    });
  }
}

export function release(todoId: string): void {
  const h = holders.get(todoId);
  if (h && --h.count > 0) return;
  if (h) {
    h.idle?.();
    h.loading = false;
    h.session?.close();
    holders.delete(todoId);
  }
  browserTabsStore.setState((s) => {
    const { [todoId]: _gone, ...rest } = s.entries;
    return { entries: rest };
  });
}

export const session = (todoId: string): ResourceSession | null => holders.get(todoId)?.session ?? null;

// The saved tabs with fresh ids, the first one the todo's first tab.
const withIds = (from: { url: string; title?: string }[]): BrowserTab[] => from.map((t, i) => ({ ...t, id: i === 0 ? FIRST_TAB_ID : freshTabId() }));

// The agent's session sees the tabs the browser will open with before the user opens it, so its
// first request goes to the saved active tab instead of making the first one active.
function knowSavedTabs(todoId: string): void {
  const e = get(todoId);
  if (!e || e.requested || e.tabs.length > 0) return;
  const saved = readSavedTabs(todoId);
  if (!saved) return;
  const tabs = withIds(saved.tabs);
  put(todoId, { tabs, activeTabId: tabs[Math.min(saved.active, tabs.length - 1)]?.id ?? FIRST_TAB_ID });
}

export function request(todoId: string, url: string): void {
  startSession(todoId);
  const e = get(todoId);
  if (e?.requested) return;
  const saved = readSavedTabs(todoId);
  const initialUrl = saved?.tabs[saved.active]?.url ?? (url || BLANK);
  const known = e && e.tabs.length > 0 ? e : undefined;
  const tabs = known ? known.tabs : withIds(saved?.tabs ?? [{ url: initialUrl }]);
  const active = tabs.find((t) => t.id === known?.activeTabId) ?? tabs[Math.min(saved?.active ?? 0, tabs.length - 1)];
  put(todoId, { requested: true, initialUrl, tabs, activeTabId: active?.id ?? FIRST_TAB_ID });
}

export function setToken(todoId: string, token: string | null): void {
  if (!session(todoId)) return;
  if (get(todoId)?.cdpToken !== token) put(todoId, { cdpToken: token });
}

export function setUrl(todoId: string, tabId: string, url: string, title?: string): void {
  const e = get(todoId);
  const tab = e?.tabs.find((t) => t.id === tabId);
  if (!e || !tab) return;
  if (tab.url === url && (title === undefined || title === tab.title)) return;
  const nextTitle = title !== undefined ? title : tab.url === url ? tab.title : undefined;
  const next: BrowserTab = { id: tab.id, url };
  if (nextTitle !== undefined) next.title = nextTitle;
  save(todoId, put(todoId, { tabs: e.tabs.map((t) => (t.id === tabId ? next : t)) }));
}

export function openTab(todoId: string, url: string): string {
  startSession(todoId);
  const e = get(todoId) ?? newEntry();
  const id = e.tabs.length > 0 ? freshTabId() : e.activeTabId;
  save(todoId, put(todoId, { tabs: [...e.tabs, { id, url }], activeTabId: id, requested: true }));
  session(todoId)?.targetCreated(id);
  return id;
}

export function closeTab(todoId: string, tabId: string): void {
  const e = get(todoId);
  if (!e || !e.tabs.some((t) => t.id === tabId)) return;
  const tabs = e.tabs.filter((t) => t.id !== tabId);
  if (tabs.length === 0) {
    put(todoId, { requested: false, tabs: [], activeTabId: FIRST_TAB_ID });
    removeSavedTabs(todoId);
  } else {
    const activeTabId = e.activeTabId === tabId ? (tabs[tabs.length - 1]?.id ?? FIRST_TAB_ID) : e.activeTabId;
    save(todoId, put(todoId, { tabs, activeTabId }));
  }
  session(todoId)?.targetDestroyed(tabId);
}

export function activateTab(todoId: string, tabId: string): void {
  const e = get(todoId);
  if (!e || e.activeTabId === tabId || !e.tabs.some((t) => t.id === tabId)) return;
  save(todoId, put(todoId, { activeTabId: tabId }));
  session(todoId)?.syncTabs();
}

// Opening the browser at an address (the side panel's open-browser operation).
export function openAt(todoId: string, url: string): void {
  request(todoId, url);
  const e = get(todoId);
  if (url !== BLANK && e) {
    if (activeTabOf(e)?.url !== url) {
      const same = e.tabs.find((t) => t.url === url);
      if (same) activateTab(todoId, same.id);
      else openTab(todoId, url);
    }
  }
  showBrowser(todoId);
}

export const getEntry = get;

// What the panel does with a tab goes through the CDP session, so the agent hears of it; while
// there is none (its module failed to load) the pane is driven directly and the store updated.
export function setFrame(todoId: string, tabId: string, frame: BrowserFrame | null): void {
  const h = holder(todoId);
  if (frame) h.frames.set(tabId, frame);
  else h.frames.delete(tabId);
  h.session?.setFrame(tabId, frame);
}

export function navigateTab(todoId: string, tabId: string, url: string): void {
  const s = session(todoId);
  if (s) return s.navigate(tabId, url);
  setUrl(todoId, tabId, url);
  holders.get(todoId)?.frames.get(tabId)?.go(url);
}

export function stepTab(todoId: string, tabId: string, delta: -1 | 1): void {
  const s = session(todoId);
  if (s) return s.history(tabId, delta);
  const frame = holders.get(todoId)?.frames.get(tabId);
  if (delta < 0) frame?.back();
  else frame?.forward();
}

export function reloadTab(todoId: string, tabId: string): void {
  const s = session(todoId);
  if (s) return s.reload(tabId);
  holders.get(todoId)?.frames.get(tabId)?.reload();
}

export function tabLoaded(todoId: string, tabId: string, url: string, title?: string, response?: NativeDocumentResponse): void {
  const s = session(todoId);
  if (s) s.loaded(tabId, url, title, response);
  else setUrl(todoId, tabId, url, title);
}

export function tabAnnounced(todoId: string, tabId: string, url: string, title?: string): void {
  const s = session(todoId);
  if (s) s.announce(tabId, url, title);
  else setUrl(todoId, tabId, url, title);
}
