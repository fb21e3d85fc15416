// The page's side of the parsing worker. Without workers (tests, an engine that refuses the
// script) or once the worker failed, `parseOffThread` answers null and the caller parses itself.
import type { Root } from 'hast';

let worker: Worker | null | undefined;
const pending = new Map<number, (tree: Root | null) => void>();
let serial = 0;
let answered = false;
let warming = false;
const ANSWER_BOUND_MS = 10_000;

function fail() {
  worker?.terminate();
  worker = null;
  for (const done of pending.values()) done(null);
  pending.clear();
}

function started(): Worker | null {
  if (worker !== undefined) return worker;
  if (typeof Worker === 'undefined') return (worker = null);
  try {
    worker = new Worker(new URL('./markdown.worker.ts', import.meta.url), { type: 'module', name: 'markdown' });
  } catch {
    return (worker = null);
  }
  worker.onmessage = (e: MessageEvent<{ id: number; tree: Root | null }>) => {
    answered = true;
    const done = pending.get(e.data.id);
    pending.delete(e.data.id);
    done?.(e.data.tree);
  };
  worker.onerror = fail;
  return worker;
}

export const offThreadAvailable = () => started() !== null;

// Whether the worker has answered once. Until then its script may still be loading (seconds on a
// busy machine), and a growing piece that waited for it would show the same markdown all along.
export const offThreadReady = () => answered;

// Makes the worker load its script now, with a parse of nothing, so it is ready by the time a
// growing piece is long enough to need it.
export function warmOffThread() {
  if (answered || warming || !started()) return;
  warming = true;
  void parseOffThread('').then(() => {
    warming = false;
  });
}

// The sanitized tree of `text`, or null when it has to be parsed on the page after all.
export function parseOffThread(text: string): Promise<Root | null> {
  const w = started();
  if (!w) return Promise.resolve(null);
  const id = ++serial;
  return new Promise((resolve) => {
    // A worker that neither answers nor fails (an engine that never loads its script) must not
    // leave the piece unparsed: the page parses it itself after a while.
    const late = setTimeout(() => {
      pending.delete(id);
      resolve(null);
    }, ANSWER_BOUND_MS);
    pending.set(id, (tree) => {
      clearTimeout(late);
      resolve(tree);
    });
    w.postMessage({ id, text });
  });
}
