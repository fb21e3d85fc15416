// Files dropped from the operating system onto the desktop window. The window's drop events are
// listened to while at least one composer is mounted; a drop goes to the composer under the
// pointer, else the one holding the focus, else the first in the page.
import { createLogger } from '../../../lib/logger';
import { invoke, listen, type NativeEvents, type UnlistenFn } from '../../../lib/desktop/ipc';
import { fromBase64 } from './base64';
import { typeForName } from './fileTypes';

const log = createLogger('attachments');
export const COMPOSER_ELEMENT_ID = 'message-input';

export interface NativeDrop {
  paths: string[];
  target: Element;
}
type DropListener = (drop: NativeDrop) => void;

const listeners = new Set<DropListener>();
let mounted = 0;
let unlisten: Promise<UnlistenFn | null> | null = null;

function composers(): Element[] {
  return Array.from(document.querySelectorAll(`[id="${COMPOSER_ELEMENT_ID}"]`));
}

export function dropTarget(x: number, y: number): Element | null {
  const all = composers();
  const under = all.find((el) => {
    const r = el.getBoundingClientRect();
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
  });
  if (under) return under;
  const focused = document.activeElement;
  return all.find((el) => focused && el.contains(focused)) ?? all[0] ?? null;
}

export function announceDrop(payload: NativeEvents['window://drag-drop']): void {
  if (!payload?.paths?.length) return;
  const ratio = window.devicePixelRatio || 1;
  const target = dropTarget(payload.position.x / ratio, payload.position.y / ratio);
  if (!target) return;
  for (const fn of [...listeners]) fn({ paths: payload.paths, target });
}

// Each composer registers while mounted; the first starts the window's subscription, the last
// ends it.
export function onNativeDrop(fn: DropListener, desktop: boolean): () => void {
  listeners.add(fn);
  if (desktop && mounted++ === 0) {
    unlisten = listen('window://drag-drop', (e) => announceDrop(e.payload)).catch((e) => {
      log.error('Failed to subscribe to file drops:', e);
      return null;
    });
  }
  return () => {
    listeners.delete(fn);
    if (desktop && --mounted === 0) {
      const pending = unlisten;
      unlisten = null;
      void pending?.then((stop) => stop?.());
    }
  };
}

export const fileNameOf = (path: string) => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);

// The regular files among dropped paths with their sizes (folders and other entries left out).
export async function droppedFiles(paths: readonly string[]): Promise<{ path: string; size: number }[]> {
  const out: { path: string; size: number }[] = [];
  for (const path of paths) {
    const info = await invoke('plugin:fs|stat', { path });
    if (info.isFile) out.push({ path, size: info.size });
  }
  return out;
}

export async function readDroppedFile(path: string): Promise<File> {
  const name = fileNameOf(path);
  const bytes = fromBase64(await invoke('plugin:fs|read_file', { path }));
  return new File([bytes], name, { type: typeForName(name) });
}
