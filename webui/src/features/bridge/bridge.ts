// The page's one bridge supervisor, wired to the native side, the session and the backend.
import { invoke, listen, type CommandArgs } from '../../lib/desktop/ipc';
import { isDesktop } from '../../lib/desktop/setting';
import { settings } from '../../lib/api/settings';
import { lazyRpc } from '../../lib/api/lazyRpc';
import { setLocalDeviceIdSource } from '../../lib/api/clientContext';
import { readSession } from '../../entities/auth';
import { showError } from '../../components/ui/toast';
import { createBridgeSupervisor, type BridgeCommand } from './supervisor';
import { readStorage, removeStorage, writeStorage } from '../../lib/storage';

// Local storage: the user id this machine's bridge was enrolled for.
const BRIDGE_USER_KEY = 'quelmo_bridge_user';

export type { BridgeStatus } from './supervisor';

const supervisor = createBridgeSupervisor({
  invoke: (cmd, args) => invoke(cmd, args as CommandArgs<BridgeCommand>),
  listen: (event, handler) => listen(event, (e) => handler(e.payload)),
  backendHost: () => settings().BASE_URL,
  readSession,
  mintEnrollToken: async () => (await lazyRpc()).enroll.mint.mutate({}),
  showError,
  enrolledUser: {
    read: () => readStorage('local', BRIDGE_USER_KEY),
    write: (id) => (id ? writeStorage('local', BRIDGE_USER_KEY, id) : removeStorage('local', BRIDGE_USER_KEY)),
  },
});

export const startBridge = supervisor.startBridge;
export const stopBridge = supervisor.stopBridge;
export function followBridgeAccount(userId: string): Promise<void> {
  return isDesktop() ? supervisor.followAccount(userId) : Promise.resolve();
}
export const subscribeBridgeStatus = supervisor.subscribeBridgeStatus;
export const getBridgeStatus = supervisor.getBridgeStatus;
export function localBridgeDeviceId(): string {
  return isDesktop() ? supervisor.localBridgeDeviceId() : '';
}

setLocalDeviceIdSource(localBridgeDeviceId);
