// What the realtime layer uses of the page: the toast area, the signed-in user's store and its
// settings, navigation, system notifications and sounds.
import { configureRealtime, DISCONNECTED_TOAST_ID, realtime, type ToastKind } from '../../lib/realtime';
import { dismissNotice, showNotice } from '../../components/ui/toast';
import { useAuthStore } from '../../features/auth';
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

export function installRealtimeServices(navigate: (to: string) => void): void {
  configureRealtime({
    connectionNotice: (notice) => {
      if (notice) showNotice({ kind: 'info', title: notice.title, text: notice.text, key: DISCONNECTED_TOAST_ID, persistent: true });
      else dismissNotice(DISCONNECTED_TOAST_ID);
    },
    toast: (kind: ToastKind, title, text, options) => showNotice({ kind, title, text, key: options?.id }),
    confirmedUser: (userId) => useAuthStore.setState({ wsConnectedUserId: userId }),
    signedInUserId: () => useAuthStore.getState().appUser?.id ?? null,
    userSetting: (name) => useAuthStore.getState().userSettings?.[name],
    navigate,
    systemNotification,
    playSound: (url) => {
      void new Audio(url).play().catch(() => {});
    },
  });
}

// A duplicated tab took a new id: the backend knows this page by it only after a new connection.
if (typeof window !== 'undefined') {
  window.addEventListener('tabIdChanged', () => {
    if (realtime().hasConnectedBefore) realtime().reconnect().catch((e: unknown) => log.warn('Reconnection failed:', e));
  });
}
