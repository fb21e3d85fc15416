// The panel's view of a device or an edge.
import type { Device, Edge } from '../../lib/api/router';
import type { PanelMachine } from './types';

export const deviceMachine = (d: Device): PanelMachine => ({
  id: d.id,
  name: d.name,
  kind: 'bridge',
  online: d.status === 'ONLINE',
  os: d.platform,
  arch: d.arch,
  tools: d.metadata?.installedTools ?? null,
});

export const edgeMachine = (e: Edge): PanelMachine => ({
  id: e.id,
  name: e.name ?? e.id,
  kind: 'edge',
  online: e.status === 'ONLINE',
  tools: e.installedTools ?? null,
});

// A bridge device and the edge it runs are one machine to the user: the device stands for both.
export function machinesOf(devices: Device[], edges: Edge[]): PanelMachine[] {
  const own = new Set(devices.map((d) => d.id));
  return [...devices.map(deviceMachine), ...edges.filter((e) => !e.deviceId || !own.has(e.deviceId)).map(edgeMachine)];
}
