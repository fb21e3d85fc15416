// The toast area and its three kinds of notice: errors stay 10 s, other notices 4 s, and an
// action notice carries one button. Built on Radix Toast: hovering or focusing the area pauses
// the timers, Escape or a swipe dismisses, and screen readers hear each notice once.
import { Toast as ToastPrimitive } from 'radix-ui';
import { create } from 'zustand';

export const ERROR_TOAST_MS = 10_000;
export const NOTICE_TOAST_MS = 4_000;

type Kind = 'error' | 'warning' | 'success' | 'info';

interface Notice {
  id: number;
  kind: Kind;
  title: string;
  text?: string;
  duration: number;
  action?: { label: string; onAction: () => void };
  // A notice with a key replaces the earlier one of that key instead of stacking.
  key?: string;
  // False: no close button and no swipe (a state notice the page itself dismisses).
  dismissible?: boolean;
}

interface ToastState {
  notices: Notice[];
  add(n: Omit<Notice, 'id'>): void;
  dismiss(id: number): void;
}

let nextId = 1;
export const useToastStore = create<ToastState>()((set) => ({
  notices: [],
  add: (n) =>
    set((s) => {
      const kept = n.key ? s.notices.filter((x) => x.key !== n.key) : s.notices;
      return { notices: [...kept, { ...n, id: nextId++ }] };
    }),
  dismiss: (id) => set((s) => ({ notices: s.notices.filter((n) => n.id !== id) })),
}));

export function showError(title: string, text?: string): void {
  useToastStore.getState().add({ kind: 'error', title, text, duration: ERROR_TOAST_MS });
}

export function showSuccess(title: string, text?: string): void {
  useToastStore.getState().add({ kind: 'success', title, text, duration: NOTICE_TOAST_MS });
}

export function showWarning(title: string, text?: string): void {
  useToastStore.getState().add({ kind: 'warning', title, text, duration: NOTICE_TOAST_MS });
}

export function showInfo(title: string, text?: string): void {
  useToastStore.getState().add({ kind: 'info', title, text, duration: NOTICE_TOAST_MS });
}

export function showAction(title: string, text: string, label: string, onAction: () => void, duration = NOTICE_TOAST_MS): void {
  useToastStore.getState().add({ kind: 'success', title, text, duration, action: { label, onAction } });
}

export interface NoticeOptions {
  kind: Kind;
  title: string;
  text?: string;
  key?: string;
  persistent?: boolean;
}

export function showNotice(o: NoticeOptions): void {
  useToastStore.getState().add({
    kind: o.kind,
    title: o.title,
    text: o.text,
    key: o.key,
    duration: o.persistent ? Infinity : o.kind === 'error' ? ERROR_TOAST_MS : NOTICE_TOAST_MS,
    dismissible: !o.persistent,
  });
}

export function dismissNotice(key: string): void {
  const s = useToastStore.getState();
  for (const n of s.notices) if (n.key === key) s.dismiss(n.id);
}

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
            if (!open && n.dismissible !== false) dismiss(n.id);
          }}
        >
          <ToastPrimitive.Title className="toast-title">{n.title}</ToastPrimitive.Title>
          {n.text ? <ToastPrimitive.Description className="toast-text">{n.text}</ToastPrimitive.Description> : null}
          {n.action ? (
            <ToastPrimitive.Action altText={n.action.label} onClick={n.action.onAction}>
              {n.action.label}
            </ToastPrimitive.Action>
          ) : null}
          {n.dismissible === false ? null : (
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
