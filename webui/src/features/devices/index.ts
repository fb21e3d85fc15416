// The devices view: the user's machines with their tool connections.
export { DevicesButton, DevicesView } from './components/DevicesView';
export { useDevicesDialog } from './stores/devicesDialog';
