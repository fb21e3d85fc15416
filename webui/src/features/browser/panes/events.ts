// The one listener of the "native-browser" event: each pane's events go to the callback of the
// pane they name, the end of every download to the download listeners.
import { listen, type NativeBrowserPayload } from '../../../lib/desktop/ipc';
import { nativeBrowserLog } from '../logs';
import type { DownloadEvent, PaneEvent } from './types';

const log = nativeBrowserLog;
const routes = new Map<string, (e: PaneEvent) => void>();
const downloadListeners = new Set<(e: DownloadEvent) => void>();
let registration: Promise<void> | null = null;

function deliver(payload: NativeBrowserPayload): void {
  if (!payload || typeof payload !== 'object') return;
  if (payload.kind === 'download') {
    for (const listener of [...downloadListeners]) {
      try {
        listener(payload);
      } catch (e) {
        log.error('download listener failed:', e);
      }
    }
    return;
  }
  routes.get(payload.id)?.(payload);
}

// Made once per page and never removed; a failed registration is forgotten so that the next
// need tries again.
export function ensureEventListener(): Promise<void> {
  registration ??= listen('native-browser', (e) => deliver(e.payload)).then(
    () => undefined,
    (e: unknown) => {
      registration = null;
      throw e;
    },
  );
  return registration;
}

export function setRoute(id: string, callback: (e: PaneEvent) => void): void {
  routes.set(id, callback);
}

export function removeRoute(id: string, callback: (e: PaneEvent) => void): void {
  if (routes.get(id) === callback) routes.delete(id);
}

export function addDownloadListener(callback: (e: DownloadEvent) => void): () => void {
  downloadListeners.add(callback);
  ensureEventListener().catch((e: unknown) => log.warn('could not listen to the native browser:', e));
  return () => {
    downloadListeners.delete(callback);
  };
}
