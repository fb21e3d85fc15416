// This machine's bridge agent: the supervisor wired to the native side, and its "Connect PC" toggle.
export {
  followBridgeAccount,
  getBridgeStatus,
  localBridgeDeviceId,
  startBridge,
  stopBridge,
  subscribeBridgeStatus,
  type BridgeStatus,
} from './bridge';
export { BridgeToggle } from './BridgeToggle';
