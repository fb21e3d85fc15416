// The toast area and its three kinds of notice: errors stay 10 s, other notices 4 s, and an
// action notice carries one button. Built on Radix Toast: hovering or focusing the area pauses
// the timers, Escape or a swipe dismisses, and screen readers hear each notice once.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Toast as ToastPrimitive } from 'radix-ui';
import { useToastStore } from './toastStore';
import { reachableControls, toastPlace, type ToastPlace } from './toastPlacement';

export {
  dismissNotice,
  ERROR_TOAST_MS,
  NOTICE_TOAST_MS,
  showAction,
  showError,
  showInfo,
  showNotice,
  showStickyNotice,
  showSuccess,
  showWarning,
  useToastStore,
  type NoticeOptions,
} from './toastStore';

const prevent = (e: { preventDefault(): void }) => e.preventDefault();
// A sticky notice is not dragged away and Escape leaves it.
const stickyHandlers = { onSwipeStart: prevent, onSwipeMove: prevent, onSwipeEnd: prevent, onEscapeKeyDown: prevent };

// How often the place is checked again while notices show: a dialog or panel that opens under
// them moves them out of its way.
const RECHECK_MS = 700;

// The stack's place, kept clear of the controls on the page as notices come and go, the window
// resizes and the page changes under them.
function useToastPlace(count: number) {
  const list = useRef<HTMLOListElement>(null);
  const [place, setPlace] = useState<ToastPlace>({ side: 'right', top: 0 });
  const check = useRef(() => {});
  check.current = () => {
    const el = list.current;
    if (!el || count === 0) return;
    const next = toastPlace({ width: window.innerWidth, height: window.innerHeight }, { width: el.offsetWidth, height: el.offsetHeight }, reachableControls(el));
    setPlace((p) => (p.side === next.side && p.top === next.top ? p : next));
  };
  useLayoutEffect(() => check.current());
  useEffect(() => {
    if (count === 0) return;
    const again = () => check.current();
    const timer = setInterval(again, RECHECK_MS);
    window.addEventListener('resize', again);
    return () => {
      clearInterval(timer);
      window.removeEventListener('resize', again);
    };
  }, [count]);
  return { list, place };
}

export function Toaster() {
  const notices = useToastStore((s) => s.notices);
  const dismiss = useToastStore((s) => s.dismiss);
  const { list, place } = useToastPlace(notices.length);
  return (
    <ToastPrimitive.Provider swipeDirection={place.side === 'left' ? 'left' : 'right'}>
      {notices.map((n) => (
        <ToastPrimitive.Root
          key={n.id}
          data-slot="toast"
          data-kind={n.kind}
          className="toast"
          type={n.kind === 'error' ? 'foreground' : 'background'}
          duration={n.duration}
          // Held open by the store: a notice the page dismisses itself survives Escape and swipes.
          open
          onOpenChange={(open) => {
            if (!open && n.dismissible !== false && !n.sticky) dismiss(n.id);
          }}
          {...(n.sticky ? stickyHandlers : {})}
        >
          {n.body ?? (
            <>
              <ToastPrimitive.Title className="toast-title">{n.title}</ToastPrimitive.Title>
              {n.text ? <ToastPrimitive.Description className="toast-text">{n.text}</ToastPrimitive.Description> : null}
            </>
          )}
          {n.action ? (
            <ToastPrimitive.Action className="toast-action" altText={n.action.label} onClick={n.action.onAction}>
              {n.action.label}
            </ToastPrimitive.Action>
          ) : null}
          {n.sticky ? (
            <button type="button" className="toast-close" aria-label="Dismiss" onClick={() => dismiss(n.id)}>
              ×
            </button>
          ) : n.dismissible === false ? null : (
            <ToastPrimitive.Close className="toast-close" aria-label="Dismiss">
              ×
            </ToastPrimitive.Close>
          )}
        </ToastPrimitive.Root>
      ))}
      <ToastPrimitive.Viewport ref={list} data-slot="toast-viewport" className="toast-viewport" data-side={place.side} style={{ top: `calc(var(--safe-area-inset-top) + ${place.top}px)` }} />
    </ToastPrimitive.Provider>
  );
}
