// Where the toast stack goes: the first place, from the top right down the right edge, then
// down the left edge, then along the bottom middle, where it covers none of the controls the user
// can reach (with a modal dialog open, only the dialog's own); where every place covers one, the
// top right corner as before.
export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface ToastPlace {
  side: 'right' | 'left' | 'center';
  top: number;
}

export const TOAST_MARGIN = 16;
const STEP = 8;

const overlaps = (a: Box, b: Box) => a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

export function toastPlace(view: { width: number; height: number }, stack: { width: number; height: number }, controls: readonly Box[], topInset = 0): ToastPlace {
  const width = Math.min(stack.width, view.width);
  const lefts: [ToastPlace['side'], number][] = [
    ['right', view.width - width],
    ['left', 0],
    ['center', (view.width - width) / 2],
  ];
  const lowest = view.height - stack.height;
  for (const [side, left] of lefts) {
    for (let top = topInset; top <= lowest; top += STEP) {
      // The stack's own margin is part of what it must keep clear.
      const box = { left: left + TOAST_MARGIN, top: top + TOAST_MARGIN, width: width - 2 * TOAST_MARGIN, height: stack.height - 2 * TOAST_MARGIN };
      const hit = controls.find((c) => overlaps(box, c));
      if (!hit) return { side, top };
      // Below what it hit, at once: the next places up to there cover it too.
      top = Math.max(top, Math.ceil((hit.top + hit.height - TOAST_MARGIN - STEP) / STEP) * STEP);
    }
  }
  return { side: 'right', top: topInset };
}

const CONTROLS = 'button, a[href], input, select, textarea, summary, [role="button"], [role="link"], [role="tab"], [role="switch"], [role="checkbox"], [role="menuitem"], [role="slider"], [contenteditable="true"]';

// What a modal layer shuts off: Radix's dialogs set no aria-modal but hide the rest of the page
// from the user this way, so the page behind one is not counted.
const SHUT_OFF = '[aria-hidden="true"], [inert]';

// The boxes of the controls a user can reach now, leaving out those inside `except` (the toasts).
export function reachableControls(except: Element | null, doc: Document = document): Box[] {
  const modals = doc.querySelectorAll('[role="dialog"][aria-modal="true"], [role="alertdialog"][aria-modal="true"], dialog[open]');
  const scope: ParentNode = modals.length > 0 ? modals[modals.length - 1]! : doc;
  const out: Box[] = [];
  for (const el of scope.querySelectorAll(CONTROLS)) {
    if (except?.contains(el) || el.closest(SHUT_OFF)) continue;
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    out.push({ left: r.left, top: r.top, width: r.width, height: r.height });
  }
  return out;
}
