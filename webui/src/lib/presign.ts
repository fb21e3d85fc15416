// The sign-in screen the start document draws in a newcomer's desktop window (public/boot.js
// shows it; the build renders it from src/app/start/presignMarkup.tsx) stands in until the
// sign-in gate has decided. Then it goes in the frame the gate's own screen comes in: what was
// typed into it, the focus, and the presses on its buttons pass to the same controls of the
// live dialog and window, so nothing done in the meantime is lost.
export const PRESIGN_ID = 'presign';
// The document element's attribute while the start document shows it.
export const PRESIGN_SHOWN = 'data-presign';
const DIALOG = '[role="dialog"]';
const CONTROLS = 'button, input';

// A press on the stand-in dialog's control number `index`, or on the window button `label`.
export interface PresignPress {
  kind: 'click' | 'submit';
  index?: number;
  label?: string;
}

declare global {
  interface Window {
    __quellmothPresign?: PresignPress[];
    // Defined by the start document's boot script where it shows the stand-in.
    __quellmothPlacePresign?: () => void;
  }
}

const controlsOf = (dialog: Element | null | undefined): HTMLElement[] => (dialog ? [...dialog.querySelectorAll<HTMLElement>(CONTROLS)] : []);

const sameControl = (a: HTMLElement, b: HTMLElement) => a.tagName === b.tagName && a.getAttribute('type') === b.getAttribute('type') && a.getAttribute('name') === b.getAttribute('name');

// A controlled input takes a value only through its own setter and an input event.
export function typeInto(input: HTMLInputElement, value: string): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

const windowButton = (label: string) => [...document.querySelectorAll<HTMLElement>('button[aria-label]')].find((b) => b.getAttribute('aria-label') === label && !b.closest(DIALOG)) ?? null;

// Call in the layout phase of the commit that draws the gate's decision: the live screen is in
// the document then, and the start document's one goes before the next paint. Without a live
// sign-in dialog (a session answered, an error screen) the stand-in only goes.
export function takeOverPresign(): void {
  const presses = window.__quellmothPresign ?? [];
  delete window.__quellmothPresign;
  document.documentElement.removeAttribute(PRESIGN_SHOWN);
  const presign = document.getElementById(PRESIGN_ID);
  if (!presign) return;
  const standIn = presign.querySelector(DIALOG);
  const from = controlsOf(standIn);
  // The live sign-in dialog, not another one that opened meanwhile (the account-switch question).
  const live = [...document.querySelectorAll(DIALOG)].find((d) => !presign.contains(d) && d.className === standIn?.className);
  const to = controlsOf(live);
  const counterpart = (i: number): HTMLElement | null => {
    const a = from[i];
    const b = to[i];
    return a && b && sameControl(a, b) ? b : null;
  };
  const focused = document.activeElement instanceof HTMLElement ? from.indexOf(document.activeElement) : -1;
  presign.remove();
  from.forEach((el, i) => {
    const into = counterpart(i);
    if (el instanceof HTMLInputElement && into instanceof HTMLInputElement && el.value !== '' && into.value === '') typeInto(into, el.value);
  });
  counterpart(focused)?.focus();
  if (presses.length === 0) return;
  // The presses act once the typed values are the screen's state, after this commit.
  setTimeout(() => {
    for (const press of presses) {
      const control = press.label !== undefined ? windowButton(press.label) : counterpart(press.index ?? -1);
      if (!control?.isConnected) continue;
      if (press.kind === 'click') control.click();
      else control.closest('form')?.requestSubmit();
    }
  }, 0);
}
