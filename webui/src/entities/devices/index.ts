// This user's devices and their edges.
export { deviceListQuery } from './api/deviceList';
export { edgeListQuery } from './api/edgeList';
export { cloudDevicesQuery } from './api/cloudDevice';
export { isOfflineRefusal, markReachable, markUnreachable, useIsUnreachable, useUnreachable } from './unreachable';
