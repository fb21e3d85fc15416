// What the realtime layer needs from the rest of the page, given once at start by the
// application: toasts, the signed-in user's store, the user's settings, navigation. Until then
// every service is a quiet no-op, so the layer runs (and is tested) on its own.
export type ToastKind = 'error' | 'warning' | 'info' | 'success';

export interface ConnectionNotice {
  title: string;
  text: string;
}

export interface RealtimeServices {
  // The connection toast: shown (or its text replaced) with a notice, dismissed with null.
  connectionNotice(notice: ConnectionNotice | null): void;
  toast(kind: ToastKind, title: string, text?: string, options?: { id?: string; onOpen?: () => void }): void;
  confirmedUser(userId: string | null): void;
  signedInUserId(): string | null;
  userSetting(name: string): unknown;
  navigate(to: string): void;
  systemNotification(title: string, body: string, onOpen?: () => void): void;
  playSound(url: string): void;
  // The todos this page shows, for presence: the open overlay and the floating windows.
  shownTodos(): { todoIds: string[]; focusedTodoId?: string | null };
  // The project a todo belongs to when the page knows it (for notification links).
  projectOfTodo(todoId: string): string | null;
}

const quiet: RealtimeServices = {
  connectionNotice: () => {},
  toast: () => {},
  confirmedUser: () => {},
  signedInUserId: () => null,
  userSetting: () => undefined,
  navigate: () => {},
  systemNotification: () => {},
  playSound: () => {},
  shownTodos: () => ({ todoIds: [] }),
  projectOfTodo: () => null,
};

let current: RealtimeServices = quiet;

export function configureRealtime(services: Partial<RealtimeServices>): void {
  current = { ...current, ...services };
}

export function resetRealtimeServices(): void {
  current = quiet;
}

export function services(): RealtimeServices {
  return current;
}
