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
}

interface ToastState {
  notices: Notice[];
  add(n: Omit<Notice, 'id'>): void;
  dismiss(id: number): void;
}

let nextId = 1;
export const useToastStore = create<ToastState>()((set) => ({
  notices: [],
  add: (n) => set((s) => ({ notices: [...s.notices, { ...n, id: nextId++ }] })),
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

export function showAction(title: string, text: string, label: string, onAction: () => void): void {
  useToastStore.getState().add({ kind: 'success', title, text, duration: NOTICE_TOAST_MS, action: { label, onAction } });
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
          onOpenChange={(open) => {
            if (!open) dismiss(n.id);
          }}
        >
          <ToastPrimitive.Title className="toast-title">{n.title}</ToastPrimitive.Title>
          {n.text ? <ToastPrimitive.Description className="toast-text">{n.text}</ToastPrimitive.Description> : null}
          {n.action ? (
            <ToastPrimitive.Action altText={n.action.label} onClick={n.action.onAction}>
              {n.action.label}
            </ToastPrimitive.Action>
          ) : null}
          <ToastPrimitive.Close className="toast-close" aria-label="Dismiss">
            ×
          </ToastPrimitive.Close>
        </ToastPrimitive.Root>
      ))}
      <ToastPrimitive.Viewport data-slot="toast-viewport" className="toast-viewport" />
    </ToastPrimitive.Provider>
  );
}
