// This tab's id (sent as x-tab-id and as frontendId). A duplicated browser tab copies session
// storage, so the first use asks the other tabs whether one already holds the id.
import { createLogger } from '../logger';
import { readStorage, writeStorage } from '../storage';

const log = createLogger('tab-id');
const KEY = 'tabId';
const CHANNEL = 'tab-id-check';
const CHECK_MS = 100;
const LATE_ANSWER_MS = 900;

let tabId: string | null = null;

export function newUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const b = new Uint8Array(16);
  crypto.getRandomValues(b);
  b[6] = (b[6]! & 0x0f) | 0x40;
  b[8] = (b[8]! & 0x3f) | 0x80;
  const h = [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

interface PingMessage {
  type: 'ping' | 'ping-response';
  tabId: string;
  from?: string;
}

// Each page keeps answering pings for its id for as long as it lives: a tab duplicated minutes
// later must still find its twin. `from` keeps a page from answering its own ping.
const pageNonce = newUuid();
let responder: BroadcastChannel | null = null;

function openChannel(): BroadcastChannel | null {
  if (typeof BroadcastChannel === 'undefined') return null;
  try {
    return new BroadcastChannel(CHANNEL);
  } catch {
    return null;
  }
}

function startResponder(): void {
  if (responder) return;
  responder = openChannel();
  if (!responder) return;
  const channel = responder;
  channel.onmessage = (ev: MessageEvent<PingMessage>) => {
    const msg = ev.data;
    if (!msg || typeof msg !== 'object' || msg.type !== 'ping' || msg.from === pageNonce) return;
    if (tabId && msg.tabId === tabId) channel.postMessage({ type: 'ping-response', tabId: msg.tabId, from: pageNonce });
  };
}

function checkForTwin(id: string): void {
  const channel = openChannel();
  if (!channel) return;
  let settled = false;
  const replaceId = () => {
    settled = true;
    channel.close();
    if (typeof window === 'undefined' || tabId !== id) return; // the page is gone, or already replaced
    const fresh = newUuid();
    tabId = fresh;
    writeStorage('session', KEY, fresh);
    log.info(`Tab ID conflict detected for ${id}, generated new ID: ${fresh}`);
    window.dispatchEvent(new CustomEvent('tabIdChanged', { detail: { newTabId: fresh } }));
  };
  let twin = false;
  let lateWindow = false;
  channel.onmessage = (ev: MessageEvent<PingMessage>) => {
    const msg = ev.data;
    if (!msg || typeof msg !== 'object' || msg.type !== 'ping-response' || msg.tabId !== id || msg.from === pageNonce) return;
    twin = true;
    // An answer after the verdict still means a twin: a busy twin may answer late.
    if (lateWindow && !settled) replaceId();
  };
  channel.postMessage({ type: 'ping', tabId: id, from: pageNonce });
  setTimeout(() => {
    if (twin) return replaceId();
    log.info(`Tab ID ${id} is unique`);
    lateWindow = true;
    setTimeout(() => {
      if (!settled) {
        settled = true;
        channel.close();
      }
    }, LATE_ANSWER_MS);
  }, CHECK_MS);
}

export function getTabId(): string {
  if (typeof window === 'undefined') return 'server';
  if (tabId) return tabId;
  const stored = readStorage('session', KEY);
  tabId = stored || newUuid();
  if (!stored) writeStorage('session', KEY, tabId);
  startResponder();
  checkForTwin(tabId);
  return tabId;
}
