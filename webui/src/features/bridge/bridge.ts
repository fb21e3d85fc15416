// The page's one bridge supervisor, wired to the native side, the session and the backend.
import { invoke, listen, type CommandArgs } from '../../lib/desktop/ipc';
import { isDesktop } from '../../lib/desktop/setting';
import { settings } from '../../lib/api/settings';
import { rpc } from '../../lib/api/trpc';
import { setLocalDeviceIdSource } from '../../lib/api/clientContext';
import { readSession } from '../auth';
import { showError } from '../../components/ui/toast';
import { createBridgeSupervisor, type BridgeCommand } from './supervisor';

export type { BridgeStatus } from './supervisor';

const supervisor = createBridgeSupervisor({
  invoke: (cmd, args) => invoke(cmd, args as CommandArgs<BridgeCommand>),
  listen: (event, handler) => listen(event, (e) => handler(e.payload)),
  backendHost: () => settings().BASE_URL,
  readSession,
  mintEnrollToken: () => rpc().enroll.mint.mutate({}),
  showError,
});

export const startBridge = supervisor.startBridge;
export const stopBridge = supervisor.stopBridge;
export const subscribeBridgeStatus = supervisor.subscribeBridgeStatus;
export const getBridgeStatus = supervisor.getBridgeStatus;
export function localBridgeDeviceId(): string {
  return isDesktop() ? supervisor.localBridgeDeviceId() : '';
}

setLocalDeviceIdSource(localBridgeDeviceId);
