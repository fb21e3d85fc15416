// Whether a pane may show over its placeholder. A native pane draws above the whole page, so it
// hides whenever the placeholder is not wholly on screen: cut by the viewport or by a clipping
// ancestor, or covered by a modal overlay or a floating layer (menus, popovers, tooltips,
// dialogs of components/ui, and toasts).
const TOLERANCE = 0.5;
const OVERLAY = '[data-slot$="-overlay"][data-state="open"]';
// Toasts float too: a download's notice over the pane would be drawn under it, its buttons out
// of reach, so the pane gives way while one covers it.
const FLOATING = '[data-radix-popper-content-wrapper], [role="dialog"][data-state="open"], [role="alertdialog"], .Toastify__toast';

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

function within(inner: Box, outer: Box): boolean {
  return (
    inner.left >= outer.left - TOLERANCE &&
    inner.top >= outer.top - TOLERANCE &&
    inner.right <= outer.right + TOLERANCE &&
    inner.bottom <= outer.bottom + TOLERANCE
  );
}

// Touching edges do not overlap.
function overlaps(a: Box, b: Box): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

function onScreen(r: DOMRect): boolean {
  const viewport = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
  return r.width > 1 && r.height > 1 && r.left >= 0 && r.top >= 0 && within(r, viewport);
}

function clipped(el: HTMLElement, r: DOMRect): boolean {
  for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
    const overflow = getComputedStyle(a).overflow;
    // An engine that computes no value for it has nothing that clips.
    if (!overflow || overflow === 'visible') continue;
    if (!within(r, a.getBoundingClientRect())) return true;
  }
  return false;
}

// The placeholder's ancestor that is a child of the body, else the placeholder itself.
function topLevel(el: HTMLElement): HTMLElement {
  let t: HTMLElement = el;
  while (t.parentElement && t.parentElement !== document.body) t = t.parentElement;
  return t.parentElement === document.body ? t : el;
}

function covered(el: HTMLElement, r: DOMRect): boolean {
  const top = topLevel(el);
  const outside = (x: Element) => !top.contains(x);
  // A dialog that holds the pane brings its own backdrop, portalled just before it.
  const before = top.previousElementSibling;
  const own = el.closest('[role="dialog"]') && before?.matches(OVERLAY) ? before : null;
  for (const o of document.querySelectorAll(OVERLAY)) if (o !== own && outside(o)) return true;
  for (const f of document.querySelectorAll(FLOATING)) if (outside(f) && overlaps(r, f.getBoundingClientRect())) return true;
  return false;
}

export function placeholderVisible(el: HTMLElement, r: DOMRect = el.getBoundingClientRect()): boolean {
  return onScreen(r) && !clipped(el, r) && !covered(el, r);
}
