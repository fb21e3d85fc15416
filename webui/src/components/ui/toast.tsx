// The toast area and its three kinds of notice: errors stay 10 s, other notices 4 s, and an
// action notice carries one button. Built on Radix Toast: hovering or focusing the area pauses
// the timers, Escape or a swipe dismisses, and screen readers hear each notice once.
import { Toast as ToastPrimitive } from 'radix-ui';
import { useToastStore } from './toastStore';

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

export function Toaster() {
  const notices = useToastStore((s) => s.notices);
  const dismiss = useToastStore((s) => s.dismiss);
  return (
    <ToastPrimitive.Provider swipeDirection="right">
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
      <ToastPrimitive.Viewport data-slot="toast-viewport" className="toast-viewport" />
    </ToastPrimitive.Provider>
  );
}
