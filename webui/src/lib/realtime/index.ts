// The realtime layer: the page's frontend socket and what arrives over it. Screens never read
// the socket; they read the query cache, which this layer patches.
import { realtime, setConnectionSetup } from './connection';
import { dispatchMessage } from './dispatch';
import { resetPresence } from './presence';
import { refreshRealtimeLists } from './catchUp';

setConnectionSetup((conn) => {
  conn.setDispatcher(dispatchMessage);
  conn.onClose(resetPresence);
  conn.onReconnect(refreshRealtimeLists);
});

export {
  realtime,
  resetRealtime,
  RealtimeConnection,
  CONNECT_TIMEOUT_MS,
  IDLE_MS,
  PONG_MS,
  RECONNECT_DELAY_MS,
  DISCONNECTED_TOAST_ID,
  type ConnectionPhase,
  type RequestOptions,
} from './connection';
export { configureRealtime, type RealtimeServices, type ConnectionNotice, type ToastKind } from './services';
export * from './messageTypes';
export { packBinaryFrame } from './binaryFrame';
export { describeSocketUrl } from './socketUrl';
export { subscribeTodo, unsubscribeTodo, subscribeProject, clearSubscriptions } from './subscriptions';
export { onAgentFunctionCall } from './dispatch';
export { wasCancelled } from './cancelledMessages';
export { onPaymentReport, type PaymentReport } from './payments';
export { invalidateBilling } from './cache';
export { reportPresence, presenceSettingChanged, otherFrontends, onPresenceChange, type OtherFrontend } from './presence';
export { orchestratorWriter, type TurnRef } from './orchestrator';
export * from './devices';
export * from './todoCommands';
export { useRealtimeStatus, useTodoSubscription, useProjectSubscription, type RealtimeStatus } from './hooks';

// Starts the connection (after sign-in); resolves once confirmed, rejects when the first attempt
// fails (later attempts keep running).
export function connectRealtime(): Promise<void> {
  return realtime().connect();
}
