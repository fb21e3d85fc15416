// The notices the toast area shows, and the calls that raise them: apart from the area's Radix
// code, so code that runs before the first screen (the start document's own) can raise a notice
// without loading it. The area is toast.tsx.
import type { ReactNode } from 'react';
import { create } from 'zustand';

export const ERROR_TOAST_MS = 10_000;
export const NOTICE_TOAST_MS = 4_000;

export type Kind = 'error' | 'warning' | 'success' | 'info';

export interface Notice {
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
  // Content in place of the title and text, which then only label the notice.
  body?: ReactNode;
  // Closes only through its close button: no timer, no Escape, no swipe.
  sticky?: boolean;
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

// `action`: one button the notice offers (a retry of what failed).
export function showError(title: string, text?: string, action?: { label: string; onAction: () => void }): void {
  useToastStore.getState().add({ kind: 'error', title, text, duration: ERROR_TOAST_MS, action });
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

// A notice that renders its own content and stays until its close button or the page closes it.
export function showStickyNotice(o: { key: string; title: string; body: ReactNode; kind?: Kind }): void {
  useToastStore.getState().add({ kind: o.kind ?? 'info', title: o.title, key: o.key, body: o.body, duration: Infinity, sticky: true });
}

export function dismissNotice(key: string): void {
  const s = useToastStore.getState();
  for (const n of s.notices) if (n.key === key) s.dismiss(n.id);
}

