// The stale-chunk rule lives in the start document's boot script (it must work before this
// bundle loads); the error boundary applies the same rule through it.
declare global {
  interface Window {
    __quellmothStaleChunk?: (message: unknown) => boolean;
  }
}

export function reloadForStaleChunk(message: string): boolean {
  return window.__quellmothStaleChunk?.(message) ?? false;
}
