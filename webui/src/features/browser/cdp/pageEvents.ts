// The events a standard CDP client waits on while it drives a page: the page's execution
// contexts (made afresh for each document, one for the main world and one for each isolated world
// the client asked for) and the lifecycle of each load. Every world of a tab is the page's one
// global, where the in-page engine answers; the client only needs to hear of them.
import { securityOrigin } from './targets';

type Emit = (method: string, params: unknown, sessionId?: string) => void;

interface TabWorlds {
  names: Set<string>;
  // The current document's context ids: the main world under '', the others by name.
  ids: Map<string, number>;
}

export class PageEvents {
  private nextContext = 0;
  private readonly tabs = new Map<string, TabWorlds>();

  constructor(private readonly emit: Emit) {}

  private worlds(tabId: string): TabWorlds {
    let w = this.tabs.get(tabId);
    if (!w) this.tabs.set(tabId, (w = { names: new Set(), ids: new Map() }));
    return w;
  }

  private announce(tabId: string, url: string, name: string, id: number, sessionId: string): void {
    const auxData = { isDefault: name === '', type: name === '' ? 'default' : 'isolated', frameId: tabId };
    const context = { id, origin: securityOrigin(url), name, uniqueId: `scramjet-context-${id}`, auxData };
    this.emit('Runtime.executionContextCreated', { context }, sessionId);
  }

  private created(tabId: string, url: string, name: string, sessionId: string): number {
    const id = ++this.nextContext;
    this.worlds(tabId).ids.set(name, id);
    this.announce(tabId, url, name, id, sessionId);
    return id;
  }

  // Runtime.enable: the client hears of the contexts the current document has (made now when the
  // tab has none yet).
  enabled(tabId: string, url: string, sessionId: string): void {
    const w = this.worlds(tabId);
    for (const name of ['', ...w.names]) {
      const id = w.ids.get(name);
      if (id === undefined) this.created(tabId, url, name, sessionId);
      else this.announce(tabId, url, name, id, sessionId);
    }
  }

  // A named world the client wants in every document of the tab; answers its current context.
  isolatedWorld(tabId: string, url: string, name: string, sessionId: string): number {
    this.worlds(tabId).names.add(name);
    return this.worlds(tabId).ids.get(name) ?? this.created(tabId, url, name, sessionId);
  }

  // Remembered for the tab's later documents.
  worldOnNewDocument(tabId: string, name: string): void {
    this.worlds(tabId).names.add(name);
  }

  // A new document is on its way: the old one's contexts are gone.
  started(tabId: string, sessionId: string): void {
    this.emit('Page.frameStartedLoading', { frameId: tabId }, sessionId);
    const w = this.worlds(tabId);
    if (w.ids.size > 0) this.emit('Runtime.executionContextsCleared', {}, sessionId);
    w.ids.clear();
  }

  // The new document is there: its contexts, and the first step of its lifecycle.
  committed(tabId: string, url: string, loaderId: string, sessionId: string, timestamp: number): void {
    for (const name of ['', ...this.worlds(tabId).names]) this.created(tabId, url, name, sessionId);
    this.lifecycle(tabId, loaderId, 'init', sessionId, timestamp);
  }

  lifecycle(tabId: string, loaderId: string, name: string, sessionId: string, timestamp: number): void {
    this.emit('Page.lifecycleEvent', { frameId: tabId, loaderId, name, timestamp }, sessionId);
  }

  stopped(tabId: string, loaderId: string, sessionId: string, timestamp: number): void {
    this.emit('Page.frameStoppedLoading', { frameId: tabId }, sessionId);
    this.lifecycle(tabId, loaderId, 'networkAlmostIdle', sessionId, timestamp);
    this.lifecycle(tabId, loaderId, 'networkIdle', sessionId, timestamp);
  }

  forget(tabId: string): void {
    this.tabs.delete(tabId);
  }
}
