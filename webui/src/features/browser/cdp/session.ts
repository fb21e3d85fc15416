// The CDP session of one todo's browser: one WebSocket to the backend, which relays the agent's
// CDP requests. Target and page-level methods are answered from the tabs model, the rest by the
// in-page engine through the tab's browser frame; navigation and target events follow the tabs.
import { errorText } from '../../../lib/errors';
import { scramjetLog } from '../logs';
import type { BrowserFrame } from '../panes/types';
import type { NativeDocumentResponse } from '../../../lib/desktop/ipc';
import { emitDocumentRequest } from './documentRequest';
import type { MethodHost, ResourceCallbacks, TargetState } from './host';
import { handleMethod } from './methods';
import { PageEvents } from './pageEvents';
import { Backoff } from './reconnect';
import { resourceSocketUrl } from './socketUrl';
import { loaderIdOf, securityOrigin, sessionIdOf, targetInfoOf, type ResourceTab } from './targets';
import { connectionToken } from './token';

const log = scramjetLog;
const WAKE_MS = 15_000;
const REATTACH_MS = 1_000;

export interface ResourceSession {
  close(): void;
  setFrame(tabId: string, frame: BrowserFrame | null): void;
  syncTabs(): void;
  targetCreated(tabId: string): void;
  targetDestroyed(tabId: string): void;
  navigate(tabId: string, url: string): void;
  reload(tabId: string): void;
  history(tabId: string, delta: number): void;
  // response: the document's, as the server gave it (none for a page of no server).
  loaded(tabId: string, url: string, title?: string, response?: NativeDocumentResponse): void;
  announce(tabId: string, url: string, title?: string): void;
}

interface Wake {
  promise: Promise<BrowserFrame>;
  resolve(frame: BrowserFrame): void;
  reject(error: Error): void;
}


type Params = Record<string, unknown>;

export type { ResourceCallbacks } from './host';

export class ResourceServer implements ResourceSession, MethodHost {
  private socket: WebSocket | null = null;
  private stopped = false;
  private readonly backoff = new Backoff();
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly frames = new Map<string, BrowserFrame>();
  private readonly wakes = new Map<string, Wake>();
  private readonly states = new Map<string, TargetState>();
  private readonly attachTimes = new Map<string, number>();
  // The tabs whose attachment this connection's client has heard of: a client keeps one session
  // per attachment, and hearing of one again makes it lose (or fail on) the page it drives.
  private readonly announced = new Set<string>();
  autoAttach = false;
  readonly pageEvents = new PageEvents((method, params, sessionId) => this.emit(method, params, sessionId));

  constructor(
    private readonly todoId: string,
    readonly callbacks: ResourceCallbacks,
  ) {}

  // --- the socket ---

  connect(): void {
    if (this.stopped) return;
    const ws = new WebSocket(resourceSocketUrl(this.todoId, connectionToken(this.todoId)));
    this.socket = ws;
    ws.onopen = () => {
      if (this.socket !== ws) return;
      this.backoff.opened();
      this.announced.clear();
      this.syncTabs();
      // A client that outlived this page (the application restarted) hears of the tabs it has
      // now, the restored ones among them.
      for (const id of this.targetIds()) this.emit('Target.targetCreated', { targetInfo: this.targetInfo(id) });
    };
    ws.onerror = () => {
      try {
        ws.close();
      } catch {
        /* already closing */
      }
    };
    ws.onmessage = (ev: MessageEvent) => this.receive(ws, ev.data);
    ws.onclose = (ev: CloseEvent) => {
      if (this.socket !== ws) return;
      this.socket = null;
      if (this.stopped) return;
      const outcome = this.backoff.closed(ev.code);
      if (outcome.stop && !outcome.forgetToken) {
        this.stopped = true;
        return;
      }
      this.callbacks.onToken(null, null);
      if (outcome.stop) {
        this.stopped = true;
        return;
      }
      this.reconnectTimer = setTimeout(() => {
        this.reconnectTimer = null;
        this.connect();
      }, outcome.delayMs);
    };
  }

  private receive(ws: WebSocket, data: unknown): void {
    let msg: { type?: unknown; payload?: Record<string, unknown> };
    try {
      msg = JSON.parse(String(data));
    } catch {
      return;
    }
    const payload = msg?.payload && typeof msg.payload === 'object' ? msg.payload : {};
    if (msg?.type === 'RESOURCE_CONNECTED') {
      if (this.stopped) return;
      const token = typeof payload.cdpToken === 'string' ? payload.cdpToken : null;
      const resourceId = typeof payload.resourceId === 'string' ? payload.resourceId : null;
      this.callbacks.onToken(token, resourceId);
    } else if (msg?.type === 'CDP_REQUEST') {
      void this.answer(ws, payload);
    } else if (msg?.type === 'ERROR') {
      this.stopped = true;
      log.warn(payload.message);
    }
  }

  private async answer(ws: WebSocket, payload: Record<string, unknown>): Promise<void> {
    const { requestId, method } = payload;
    const params = payload.params && typeof payload.params === 'object' ? (payload.params as Params) : {};
    let reply: Record<string, unknown>;
    try {
      const result = await handleMethod(this, String(method), params);
      reply = { requestId, success: true, result };
    } catch (e) {
      reply = { requestId, success: false, error: errorText(e) };
    }
    if (ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify({ type: 'CDP_RESPONSE', payload: reply }));
  }

  private send(type: string, payload: unknown): void {
    const ws = this.socket;
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify({ type, payload }));
  }

  emit(method: string, params: unknown, sessionId?: string): void {
    this.send('CDP_EVENT', sessionId === undefined ? { method, params } : { method, params, sessionId });
  }

  // --- the tabs ---

  tab(tabId: string): ResourceTab | undefined {
    return this.callbacks.tabs().find((t) => t.id === tabId);
  }

  activeTab(): string {
    return this.callbacks.activeTabId() || this.callbacks.tabs()[0]?.id || '';
  }

  targetIds(): string[] {
    const tabs = this.callbacks.tabs();
    return tabs.length ? tabs.map((t) => t.id) : [this.activeTab()];
  }

  targetInfo(tabId: string) {
    return targetInfoOf(tabId, this.tab(tabId));
  }

  // The tab a request is for: its target, else the tab of its session.
  targetOf(params: Params, sessionId: unknown): string {
    if (typeof params.targetId === 'string') return params.targetId;
    if (typeof sessionId === 'string' && sessionId) {
      const byTab = this.callbacks.tabs().find((t) => sessionIdOf(t.id) === sessionId);
      if (byTab) return byTab.id;
      const active = this.activeTab();
      if (sessionIdOf(active) === sessionId) return active;
      throw new Error('session detached: target closed');
    }
    return this.activeTab();
  }

  stateOf(tabId: string): TargetState {
    let s = this.states.get(tabId);
    if (!s) this.states.set(tabId, (s = { sequence: 0, pending: null }));
    return s;
  }

  frameDescription(tabId: string, url: string) {
    return { id: tabId, loaderId: loaderIdOf(tabId, this.stateOf(tabId).sequence), url, securityOrigin: securityOrigin(url), mimeType: 'text/html' };
  }

  // Announces the attachment once to this connection's client; `again` (a client asking the
  // browser to attach to everything, as one does when it connects) announces it anew, though not
  // twice within a second.
  attach(tabId: string, again = false): string {
    const sessionId = sessionIdOf(tabId);
    if (this.announced.has(tabId) && !again) return sessionId;
    const now = Date.now();
    const last = this.attachTimes.get(tabId);
    if (last === undefined || now - last > REATTACH_MS) {
      this.attachTimes.set(tabId, now);
      this.announced.add(tabId);
      this.emit('Target.attachedToTarget', { sessionId, targetInfo: this.targetInfo(tabId), waitingForDebugger: false });
    }
    return sessionId;
  }

  detach(tabId: string): void {
    this.announced.delete(tabId);
  }

  // A client begins here: what was announced to one before it, even a moment ago, is news to it.
  clientStarts(): void {
    this.announced.clear();
    this.attachTimes.clear();
  }

  emitTargetCreated(tabId: string): void {
    this.emit('Target.targetCreated', { targetInfo: this.targetInfo(tabId) });
    if (this.autoAttach) this.attach(tabId);
  }

  // --- frames ---

  frameOf(tabId: string): BrowserFrame | undefined {
    return this.frames.get(tabId);
  }

  // All requests for a tab without a frame share one wait, which asks the store to show it.
  waitFrame(tabId: string): Promise<BrowserFrame> {
    const frame = this.frames.get(tabId);
    if (frame) return Promise.resolve(frame);
    const waiting = this.wakes.get(tabId);
    if (waiting) return waiting.promise;
    let resolve!: (f: BrowserFrame) => void;
    let reject!: (e: Error) => void;
    const promise = new Promise<BrowserFrame>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    const timer = setTimeout(() => reject(new Error('browser did not open in time — is the todo still open?')), WAKE_MS);
    const wake: Wake = { promise, resolve, reject };
    const end = () => {
      clearTimeout(timer);
      if (this.wakes.get(tabId) === wake) this.wakes.delete(tabId);
    };
    promise.then(end, end);
    this.wakes.set(tabId, wake);
    this.callbacks.wakeTab(tabId);
    return promise;
  }

  // --- session operations ---

  close(): void {
    this.stopped = true;
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
    for (const wake of [...this.wakes.values()]) wake.reject(new Error('browser session closed'));
    this.frames.clear();
    const ws = this.socket;
    this.socket = null;
    try {
      ws?.close();
    } catch {
      /* ignored */
    }
  }

  setFrame(tabId: string, frame: BrowserFrame | null): void {
    if (!frame) {
      this.frames.delete(tabId);
      return;
    }
    if (this.frames.get(tabId) === frame) return;
    this.frames.set(tabId, frame);
    this.wakes.get(tabId)?.resolve(frame);
  }

  syncTabs(): void {
    const active = this.activeTab();
    const tabs = this.callbacks.tabs().map((t) => ({ id: t.id, targetId: t.id, title: t.title || t.url, url: t.url, active: t.id === active }));
    this.send('RESOURCE_TABS', { tabs });
  }

  targetCreated(tabId: string): void {
    this.emitTargetCreated(tabId);
    this.syncTabs();
  }

  targetDestroyed(tabId: string): void {
    this.frames.delete(tabId);
    this.wakes.get(tabId)?.reject(new Error('browser tab closed'));
    this.states.delete(tabId);
    this.attachTimes.delete(tabId);
    this.announced.delete(tabId);
    this.pageEvents.forget(tabId);
    this.emit('Target.detachedFromTarget', { sessionId: sessionIdOf(tabId), targetId: tabId });
    this.emit('Target.targetDestroyed', { targetId: tabId });
    this.syncTabs();
  }

  private run(method: string, params: Params): void {
    handleMethod(this, method, params).catch((e: unknown) => log.warn(method, errorText(e)));
  }

  navigate(tabId: string, url: string): void {
    this.callbacks.onTabUrl(tabId, url);
    this.run('Page.navigate', { targetId: tabId, url });
  }

  reload(tabId: string): void {
    this.run('Page.reload', { targetId: tabId });
  }

  history(tabId: string, delta: number): void {
    this.run('Page.navigateToHistoryEntry', { targetId: tabId, entryId: delta });
  }

  loaded(tabId: string, url: string, title?: string, response?: NativeDocumentResponse): void {
    this.callbacks.onTabUrl(tabId, url, title);
    this.navigationEvents(tabId, url, true, response);
    this.syncTabs();
  }

  announce(tabId: string, url: string, title?: string): void {
    const changed = this.tab(tabId)?.url !== url;
    this.callbacks.onTabUrl(tabId, url, title);
    if (changed) this.navigationEvents(tabId, url, false);
    else this.emit('Target.targetInfoChanged', { targetInfo: this.targetInfo(tabId) });
    this.syncTabs();
  }

  // A navigation that Page.navigate started keeps the loader id it answered; one the page made
  // itself gets the next. A new document also gets the events standard clients wait on: its
  // execution contexts and its lifecycle around the frame's own events.
  private navigationEvents(tabId: string, url: string, newDocument: boolean, response?: NativeDocumentResponse): void {
    const state = this.stateOf(tabId);
    if (state.pending) state.pending = null;
    else state.sequence += 1;
    const sessionId = sessionIdOf(tabId);
    const timestamp = Date.now() / 1000;
    const frame = this.frameDescription(tabId, url);
    const pe = this.pageEvents;
    if (newDocument) pe.started(tabId, sessionId);
    if (response) emitDocumentRequest((m, p) => this.emit(m, p, sessionId), tabId, frame.loaderId, url, response, timestamp);
    this.emit('Page.frameNavigated', { frame }, sessionId);
    if (newDocument) {
      pe.committed(tabId, url, frame.loaderId, sessionId, timestamp);
      pe.lifecycle(tabId, frame.loaderId, 'DOMContentLoaded', sessionId, timestamp);
    } else {
      this.emit('Page.navigatedWithinDocument', { frameId: tabId, url }, sessionId);
    }
    this.emit('Page.domContentEventFired', { timestamp }, sessionId);
    if (newDocument) pe.lifecycle(tabId, frame.loaderId, 'load', sessionId, timestamp);
    this.emit('Page.loadEventFired', { timestamp }, sessionId);
    if (newDocument) pe.stopped(tabId, frame.loaderId, sessionId, timestamp);
    this.emit('Target.targetInfoChanged', { targetInfo: this.targetInfo(tabId) });
  }
}

export function startScramjetResource(todoId: string, callbacks: ResourceCallbacks): ResourceSession {
  const server = new ResourceServer(todoId, callbacks);
  server.connect();
  return server;
}
