// Messages to other windows always name their receiver's origin: a message that may carry a
// key or a token must never reach a page we do not know.
import { knownOrigins } from './api/settings';

function parentOrigin(): string | null {
  const ancestors = (window.location as Location & { ancestorOrigins?: DOMStringList }).ancestorOrigins;
  const candidate = ancestors && ancestors.length > 0 ? ancestors[0]! : document.referrer;
  if (!candidate) return null;
  try {
    return new URL(candidate).origin;
  } catch {
    return null;
  }
}

// Posts to the framing page when it is one of the service's own origins; reports whether it did.
export function postToParent(message: unknown): boolean {
  if (window.parent === window) return false;
  const origin = parentOrigin();
  if (!origin || !knownOrigins().includes(origin)) return false;
  window.parent.postMessage(message, origin);
  return true;
}

// Posts to this page's own window (the browser extension's content script listens there).
export function postToSelf(message: unknown): void {
  window.postMessage(message, window.location.origin);
}
