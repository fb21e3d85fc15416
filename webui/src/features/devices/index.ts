// This user's devices and their edges.
export { deviceListQuery } from './api/deviceList';
export { edgeListQuery } from './api/edgeList';
export { cloudDevicesQuery } from './api/cloudDevice';
// The devices view: the user's machines with their tool connections.
export { DevicesButton, DevicesView, machinesOf } from './components/DevicesView';
export { useDevicesDialog } from './stores/devicesDialog';
