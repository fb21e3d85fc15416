// The page's one realtime socket. Only a connection the backend has confirmed with
// "connected_frontend" counts as connected. Every socket callback first checks that its socket is
// still the current one: a late event of a replaced socket changes nothing.
import { createLogger } from '../logger';
import { newUuid } from '../api/tabId';
import { reportUnauthorized } from '../api/unauthorized';
import { frontendSocketUrl } from './socketUrl';
import { services } from './services';
import type { RealtimeMessage } from './messageTypes';
import { errorText } from '../errors';
import { currentConnection, resetRealtime, setCurrentConnection } from './current';

const log = createLogger('websocket');

export const CONNECT_TIMEOUT_MS = 5_000;
export const IDLE_MS = 30_000;
export const PONG_MS = 10_000;
export const RECONNECT_DELAY_MS = 3_000;
export const DEFAULT_REQUEST_TIMEOUT_MS = 10_000;
export const DISCONNECTED_TOAST_ID = 'websocket-disconnected';

const OPEN = 1;
const CLOSED = 3;
const PING_TEXT = '{"type":"PING"}';

export type ConnectionPhase = 'disconnected' | 'connecting' | 'open' | 'confirmed';

interface PendingRequest {
  resolve(message: RealtimeMessage): void;
  reject(error: Error): void;
  timeout: ReturnType<typeof setTimeout>;
  onProgress?: (payload: Record<string, unknown>) => void;
}

interface Attempt {
  ws: WebSocket;
  resolve(): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

export interface RequestOptions {
  timeout?: number;
  binaryFrames?: Uint8Array<ArrayBuffer>[];
  onProgress?: (payload: Record<string, unknown>) => void;
}

type Listener = () => void;

export class RealtimeConnection {
  socket: WebSocket | null = null;
  reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  readonly pendingRequests = new Map<string, PendingRequest>();
  isShowingDisconnectedToast = false;
  hasConnectedBefore = false;
  isServerConfirmed = false;
  // Kept across failed attempts and closes until the next confirmation runs them: work queued
  // at page load must not be lost because the first attempt failed (reset alone drops it).
  onConnectedQueue: { fn: () => unknown; label: string }[] = [];
  connectionPromise: Promise<void> | null = null;
  readonly reconnectListeners = new Set<Listener>();
  livenessTimer: ReturnType<typeof setTimeout> | null = null;

  // Run after every confirmation, the first included: what must hold on every connection
  // (subscriptions) registers here, so a failed first attempt cannot lose it.
  private readonly confirmListeners = new Set<Listener>();
  private readonly closeListeners = new Set<Listener>();
  private readonly phaseListeners = new Set<Listener>();
  private attempt: Attempt | null = null;
  private dispatcher: (message: RealtimeMessage) => void = () => {};
  private pageListeners: [EventTarget, string, EventListener][] = [];
  private phaseValue: ConnectionPhase = 'disconnected';
  private ended = false;

  constructor() {
    this.listenToPage();
  }

  get phase(): ConnectionPhase {
    return this.phaseValue;
  }

  // Connected as far as the backend is concerned.
  isConnected(): boolean {
    return !!this.socket && this.socket.readyState === OPEN && this.isServerConfirmed;
  }

  setDispatcher(fn: (message: RealtimeMessage) => void): void {
    this.dispatcher = fn;
  }

  async connect(): Promise<void> {
    if (this.isConnected()) {
      log.info('WebSocket connection verified as healthy');
      return;
    }
    if (this.connectionPromise) return this.connectionPromise;
    try {
      await this.runAttempt();
    } catch (e) {
      this.scheduleReconnect();
      throw e;
    }
  }

  whenConnected(fn: () => unknown, label: string): void {
    if (this.isConnected()) {
      this.runGuarded(fn, label);
      return;
    }
    log.info(`Queued until connected: ${label}`);
    this.onConnectedQueue.push({ fn, label });
    this.startIfIdle();
  }

  // Starts an attempt unless one is running or a socket exists; failures schedule the next.
  startIfIdle(): void {
    if ((!this.socket || this.socket.readyState === CLOSED) && !this.connectionPromise) {
      this.connect().catch((e: unknown) => log.warn('Connection attempt failed:', errorText(e)));
    }
  }

  async ensureConnected(): Promise<void> {
    try {
      await this.connect();
    } catch {
      /* the check below gives the caller's error */
    }
    if (!this.isConnected()) throw new Error('WebSocket not connected');
  }

  send(message: RealtimeMessage): void {
    if (this.socket && this.socket.readyState === OPEN) this.socket.send(JSON.stringify(message));
    else log.warn(`Cannot send message, WebSocket not open: ${message.type}`);
  }

  async sendInterrupt(message: RealtimeMessage): Promise<void> {
    await this.ensureConnected();
    if (!this.socket || this.socket.readyState !== OPEN) throw new Error('WebSocket disconnected before interrupt could be sent');
    this.socket.send(JSON.stringify(message));
  }

  async requestResponse(message: RealtimeMessage, expectedType: string, options: RequestOptions = {}): Promise<RealtimeMessage> {
    const requestId = newUuid();
    const outgoing = { ...message, payload: { ...message.payload, requestId } };
    const timeoutMs = options.timeout ?? DEFAULT_REQUEST_TIMEOUT_MS;
    await this.ensureConnected();
    return new Promise((resolve, reject) => {
      const ws = this.socket;
      if (!ws || ws.readyState !== OPEN) {
        reject(new Error('WebSocket not connected'));
        return;
      }
      const timeout = setTimeout(() => {
        this.pendingRequests.delete(requestId);
        services().toast('error', 'Request Timeout', `Operation timed after ${Math.round(timeoutMs / 1000)}s`);
        reject(new Error(`Request timeout after ${timeoutMs}ms for requestId: ${requestId}`));
      }, timeoutMs);
      this.pendingRequests.set(requestId, {
        resolve: (answer) => {
          if (answer.type === expectedType) resolve(answer);
          else reject(new Error(`Unexpected response type: ${answer.type}, expected: ${expectedType}`));
        },
        reject,
        timeout,
        onProgress: options.onProgress,
      });
      try {
        for (const frame of options.binaryFrames ?? []) ws.send(frame);
        ws.send(JSON.stringify(outgoing));
      } catch (e) {
        clearTimeout(timeout);
        this.pendingRequests.delete(requestId);
        reject(e instanceof Error ? e : new Error(String(e)));
      }
    });
  }

  onReconnect(fn: Listener): () => void {
    this.reconnectListeners.add(fn);
    return () => this.reconnectListeners.delete(fn);
  }

  onConfirmed(fn: Listener): () => void {
    this.confirmListeners.add(fn);
    return () => this.confirmListeners.delete(fn);
  }

  onClose(fn: Listener): () => void {
    this.closeListeners.add(fn);
    return () => this.closeListeners.delete(fn);
  }

  onPhase(fn: Listener): () => void {
    this.phaseListeners.add(fn);
    return () => this.phaseListeners.delete(fn);
  }

  async reconnect(): Promise<void> {
    this.disconnect();
    return this.connect();
  }

  disconnect(): void {
    this.cancelReconnect();
    this.rejectPending('WebSocket disconnected');
    this.stopLiveness();
    const ws = this.socket;
    this.socket = null;
    this.isServerConfirmed = false;
    if (ws) {
      try {
        ws.close();
      } catch {
        /* already closing */
      }
      this.runListeners(this.closeListeners, 'close');
    }
    this.failAttempt(new Error('WebSocket disconnected'));
    this.setPhase('disconnected');
  }

  reset(): void {
    this.ended = true;
    for (const [target, type, fn] of this.pageListeners) target.removeEventListener(type, fn);
    this.pageListeners = [];
    this.reconnectListeners.clear();
    this.confirmListeners.clear();
    this.phaseListeners.clear();
    this.onConnectedQueue = [];
    this.disconnect();
    this.closeListeners.clear();
    this.hideToast();
    this.hasConnectedBefore = false;
  }

  private runAttempt(): Promise<void> {
    if (this.socket && this.socket.readyState === OPEN && !this.connectionPromise) {
      log.info('WebSocket already open');
      return Promise.resolve();
    }
    if (this.connectionPromise) return this.connectionPromise;
    const started = Date.now();
    const promise = new Promise<void>((resolve, reject) => {
      let ws: WebSocket;
      try {
        ws = new WebSocket(frontendSocketUrl(services().signedInUserId()));
      } catch {
        // The constructor's error names the address, which carries the token.
        reject(new Error('WebSocket connection error occurred'));
        return;
      }
      ws.binaryType = 'arraybuffer';
      this.socket = ws;
      this.setPhase('connecting');
      const timer = setTimeout(() => {
        if (this.attempt?.ws !== ws) return;
        this.socket = null;
        try {
          ws.close();
        } catch {
          /* never opened */
        }
        this.showToast();
        this.setPhase('disconnected');
        this.failAttempt(new Error('WebSocket connection timeout'));
      }, CONNECT_TIMEOUT_MS);
      this.attempt = { ws, resolve, reject, timer };
      ws.onopen = () => {
        if (ws !== this.socket) return;
        log.info(`WebSocket open after ${Date.now() - started} ms`);
        this.cancelReconnect();
        this.setPhase('open');
      };
      ws.onmessage = (ev: MessageEvent) => this.handleMessage(ws, ev);
      ws.onclose = (ev: CloseEvent) => this.handleClose(ws, ev.code);
      ws.onerror = () => this.handleError(ws);
    });
    this.connectionPromise = promise;
    const clear = () => {
      if (this.connectionPromise === promise) this.connectionPromise = null;
    };
    promise.then(clear, clear);
    return promise;
  }

  private handleMessage(ws: WebSocket, ev: MessageEvent): void {
    if (ws !== this.socket || typeof ev.data !== 'string') return;
    this.armLiveness(ws);
    let message: RealtimeMessage;
    try {
      message = JSON.parse(ev.data) as RealtimeMessage;
    } catch (e) {
      log.error('Unparsable message:', errorText(e));
      return;
    }
    if (!message || typeof message !== 'object' || message.type === 'PONG') return;
    if (message.type === 'connected_frontend') this.confirm();
    const requestId = (message.payload as { requestId?: unknown } | undefined)?.requestId;
    if (typeof requestId === 'string') {
      const pending = this.pendingRequests.get(requestId);
      if (pending) {
        if (message.type === 'FUNCTION_CALL_OUTPUT_FRONT') pending.onProgress?.(message.payload);
        else {
          clearTimeout(pending.timeout);
          this.pendingRequests.delete(requestId);
          pending.resolve(message);
        }
      }
    }
    this.dispatcher(message);
  }

  private confirm(): void {
    const again = this.hasConnectedBefore;
    this.hasConnectedBefore = true;
    this.isServerConfirmed = true;
    this.hideToast();
    if (this.attempt) {
      clearTimeout(this.attempt.timer);
      const { resolve } = this.attempt;
      this.attempt = null;
      resolve();
    }
    this.setPhase('confirmed');
    const queued = this.onConnectedQueue;
    this.onConnectedQueue = [];
    for (const { fn, label } of queued) this.runGuarded(fn, label);
    this.runListeners(this.confirmListeners, 'confirmation');
    if (again) this.runListeners(this.reconnectListeners, 'reconnect');
  }

  private handleClose(ws: WebSocket, code: number): void {
    if (ws !== this.socket) {
      log.info(`Close of a replaced socket (${code}) ignored`);
      return;
    }
    const wasConfirmed = this.isServerConfirmed;
    this.stopLiveness();
    this.socket = null;
    this.isServerConfirmed = false;
    this.rejectPending('WebSocket connection reset');
    this.runListeners(this.closeListeners, 'close');
    this.showToast();
    this.setPhase('disconnected');
    if (!wasConfirmed) {
      // A refused session closes the socket before its confirmation, like a drop does.
      reportUnauthorized(false);
      this.failAttempt(new Error(`WebSocket closed before confirmation: ${code}`));
      return;
    }
    this.connect().catch((e: unknown) => log.warn('Reconnection failed:', errorText(e)));
  }

  private handleError(ws: WebSocket): void {
    if (ws !== this.socket) return;
    this.rejectPending('WebSocket connection error occurred');
    this.showToast();
    this.failAttempt(new Error('WebSocket connection error occurred'));
  }

  private failAttempt(error: Error): void {
    const attempt = this.attempt;
    if (!attempt) return;
    this.attempt = null;
    clearTimeout(attempt.timer);
    attempt.reject(error);
  }

  private scheduleReconnect(): void {
    if (this.reconnectTimer || this.ended) return;
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect().catch((e: unknown) => log.warn('Scheduled reconnection failed:', errorText(e)));
    }, RECONNECT_DELAY_MS);
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private armLiveness(ws: WebSocket): void {
    this.stopLiveness();
    this.livenessTimer = setTimeout(() => {
      if (ws !== this.socket || ws.readyState !== OPEN) return;
      ws.send(PING_TEXT);
      this.livenessTimer = setTimeout(() => {
        if (ws !== this.socket) return;
        log.warn(`No PONG within ${PONG_MS}ms — closing half-open socket`);
        // A half-open socket may take long to report its close; it is handled as closed now.
        this.handleClose(ws, 4000);
        try {
          ws.close(4000, 'liveness timeout');
        } catch {
          /* already closing */
        }
      }, PONG_MS);
    }, IDLE_MS);
  }

  private stopLiveness(): void {
    if (this.livenessTimer) clearTimeout(this.livenessTimer);
    this.livenessTimer = null;
  }

  private rejectPending(text: string): void {
    const pending = [...this.pendingRequests.values()];
    this.pendingRequests.clear();
    for (const p of pending) {
      clearTimeout(p.timeout);
      p.reject(new Error(text));
    }
  }

  private runGuarded(fn: () => unknown, label: string): void {
    try {
      const out = fn();
      if (out instanceof Promise) out.catch((e: unknown) => log.error(`Queued ${label} failed:`, errorText(e)));
    } catch (e) {
      log.error(`Queued ${label} failed:`, errorText(e));
    }
  }

  private runListeners(set: Set<Listener>, what: string): void {
    for (const fn of [...set]) this.runGuarded(fn, `${what} listener`);
  }

  private showToast(): void {
    const offline = typeof navigator !== 'undefined' && navigator.onLine === false;
    this.isShowingDisconnectedToast = true;
    services().connectionNotice(
      offline
        ? { title: 'You’re offline', text: 'Waiting for your internet connection to return.' }
        : { title: 'Reconnecting…', text: 'Restoring your connection.' },
    );
  }

  private hideToast(): void {
    if (!this.isShowingDisconnectedToast) return;
    this.isShowingDisconnectedToast = false;
    services().connectionNotice(null);
  }

  private setPhase(phase: ConnectionPhase): void {
    if (phase === this.phaseValue) return;
    this.phaseValue = phase;
    this.runListeners(this.phaseListeners, 'phase');
  }

  private listenToPage(): void {
    if (typeof window === 'undefined') return;
    const wake = (reason: string) => () => {
      if (reason === 'visibility' && document.visibilityState !== 'visible') return;
      if (!this.hasConnectedBefore || this.connectionPromise) return;
      if (this.socket && this.socket.readyState !== CLOSED) return;
      log.info(`Socket down on ${reason} — reconnecting immediately`);
      this.cancelReconnect();
      this.connect().catch((e: unknown) => log.warn('Reconnection failed:', errorText(e)));
    };
    const refreshToast = () => {
      if (this.isShowingDisconnectedToast) this.showToast();
    };
    const add = (target: EventTarget, type: string, fn: EventListener) => {
      target.addEventListener(type, fn);
      this.pageListeners.push([target, type, fn]);
    };
    add(document, 'visibilitychange', wake('visibility'));
    add(window, 'pageshow', wake('pageshow'));
    add(window, 'online', wake('online'));
    add(window, 'online', refreshToast);
    add(window, 'offline', refreshToast);
  }
}

let setup: (conn: RealtimeConnection) => void = () => {};

const instance = () => currentConnection() as RealtimeConnection | null;

// How each new connection is wired to the dispatch (set once by the layer's index).
export function setConnectionSetup(fn: (conn: RealtimeConnection) => void): void {
  setup = fn;
  const conn = instance();
  if (conn) fn(conn);
}

export function realtime(): RealtimeConnection {
  let conn = instance();
  if (!conn) {
    conn = new RealtimeConnection();
    setCurrentConnection(conn);
    setup(conn);
  }
  return conn;
}

export { resetRealtime };
