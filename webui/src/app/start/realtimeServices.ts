// What the realtime layer uses of the page: the toast area, the signed-in user's store and its
// settings, navigation, system notifications and sounds.
import { configureRealtime, DISCONNECTED_TOAST_ID, presenceSettingChanged, realtime, reportPresence, type ToastKind } from '../../lib/realtime';
import { queryClient } from '../../lib/api/queryClient';
import { isTodoId } from '../../lib/ids';
import { todoQuery } from '../../entities/todos';
import { useWorkspaceStore } from '../../entities/workspace';
import { useChatWindowStore } from '../../entities/windows';
import { dismissNotice, showNotice } from '../../components/ui/toast';
import { currentSettings, currentUser, subscribeUserRecord, useAuthStore } from '../../entities/auth';
import { createLogger } from '../../lib/logger';

const log = createLogger('realtime');

function systemNotification(title: string, body: string, onOpen?: () => void): void {
  if (typeof Notification === 'undefined') return;
  const show = () => {
    try {
      const n = new Notification(title, { body });
      n.onclick = () => {
        window.focus();
        onOpen?.();
        n.close();
      };
    } catch (e) {
      log.warn('System notification failed:', e);
    }
  };
  if (Notification.permission === 'granted') show();
  else if (Notification.permission === 'default') {
    void Notification.requestPermission().then((p) => {
      if (p === 'granted') show();
    });
  }
}

// The todos on screen: the one open over the board, then those of the floating windows.
export function shownTodos(): { todoIds: string[]; focusedTodoId: string | null } {
  const active = useWorkspaceStore.getState().activeTodoId;
  const windows = useChatWindowStore.getState();
  const todoIds = [...new Set([...(active ? [active] : []), ...windows.chats.filter((c) => !c.docked && isTodoId(c.ref)).map((c) => c.ref)])];
  const focused = windows.focusedWindowId;
  return { todoIds, focusedTodoId: focused && todoIds.includes(focused) ? focused : null };
}

function projectOfTodo(todoId: string): string | null {
  return queryClient().getQueryData(todoQuery(todoId).queryKey)?.projectId ?? null;
}

// The report follows what is on screen; it is sent only when it changed, and the setting's
// switch says hello or bye.
function followPresence(): void {
  useWorkspaceStore.subscribe((s, before) => {
    if (s.activeTodoId !== before.activeTodoId) reportPresence();
  });
  useChatWindowStore.subscribe((s, before) => {
    if (s.chats !== before.chats || s.focusedWindowId !== before.focusedWindowId) reportPresence();
  });
  subscribeUserRecord((now, before) => {
    const on = now.settings?.showOpenElsewhere !== false;
    if (before.settings && on !== (before.settings.showOpenElsewhere !== false)) presenceSettingChanged(on);
  });
}

export function installRealtimeServices(navigate: (to: string) => void): void {
  configureRealtime({
    connectionNotice: (notice) => {
      if (notice) showNotice({ kind: 'info', title: notice.title, text: notice.text, key: DISCONNECTED_TOAST_ID, persistent: true });
      else dismissNotice(DISCONNECTED_TOAST_ID);
    },
    toast: (kind: ToastKind, title, text, options) => showNotice({ kind, title, text, key: options?.id }),
    confirmedUser: (userId) => useAuthStore.setState({ wsConnectedUserId: userId }),
    signedInUserId: () => currentUser()?.id ?? null,
    userSetting: (name) => currentSettings()?.[name],
    navigate,
    systemNotification,
    playSound: (url) => {
      void new Audio(url).play().catch(() => {});
    },
    shownTodos,
    projectOfTodo,
  });
  followPresence();
}

// A duplicated tab took a new id: the backend knows this page by it only after a new connection.
if (typeof window !== 'undefined') {
  window.addEventListener('tabIdChanged', () => {
    if (realtime().hasConnectedBefore) realtime().reconnect().catch((e: unknown) => log.warn('Reconnection failed:', e));
  });
}
