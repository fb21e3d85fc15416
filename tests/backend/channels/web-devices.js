// The user's machines as a test arranges them: more machines, and machines going on- and offline.
//
// Controls:
//   devices.add {userId?, name, status?, workspacePaths?} -> {device, edge}: a bridge machine and
//                                   its edge (default: the seeded user, "ONLINE", no folders)
//   devices.setStatus {deviceId, status} -> the device, its edge with the same status
//   devices.setTools {deviceId, tools}  -> the device, with `tools` as what it last reported of
//                                   its command-line tools (`metadata.installedTools`)
import { modelState } from '../model/index.js';
import { DEVICE_STATUSES, newId } from '../model/store.js';

export function attach(ctx) {
  const model = modelState(ctx.state);
  const s = model.store;
  const seededUser = () => [...s.devices.values()][0]?.userId;

  ctx.control('devices.add', ({ userId = seededUser(), name, status = 'ONLINE', workspacePaths = [] }) => {
    if (!DEVICE_STATUSES.includes(status)) throw new Error(`unknown status ${status}`);
    if (!name) throw new Error('a device needs a name');
    const device = { id: newId(), userId, name, kind: 'bridge', platform: 'linux', status, workspacePaths: [...workspacePaths], lastSeenAt: Date.now() };
    const edge = { id: newId(), userId, deviceId: device.id, name, status, connectedAt: Date.now(), workspacepaths: [...workspacePaths] };
    s.devices.set(device.id, device);
    s.edges.set(edge.id, edge);
    return { device, edge };
  });
  ctx.control('devices.setStatus', ({ deviceId, status }) => {
    const device = s.devices.get(deviceId);
    if (!device) throw new Error(`no device ${deviceId}`);
    if (!DEVICE_STATUSES.includes(status)) throw new Error(`unknown status ${status}`);
    device.status = status;
    for (const e of s.edges.values()) if (e.deviceId === deviceId) e.status = status;
    return device;
  });
  ctx.control('devices.setTools', ({ deviceId, tools }) => {
    const device = s.devices.get(deviceId);
    if (!device) throw new Error(`no device ${deviceId}`);
    if (!tools || typeof tools !== 'object') throw new Error('tools must be an object of tool states');
    device.metadata = { ...(device.metadata ?? {}), installedTools: tools };
    return device;
  });
}
