// "Public URL": a local page of the user's machine, reached through a public tunnel address that
// one of the user's machines serves.
import type { Device, Edge } from '../../lib/api/router';
import { authRequest } from '../../lib/api/rest';
import { realtime } from '../../lib/realtime';
import { tunnelAddress, tunnelPort } from './address';

export interface Machine {
  id: string;
  name: string;
}

// Kinds of device that cannot serve a port of their own machine.
const NOT_MACHINES = new Set(['WEB_EXTENSION', 'EXTENSION', 'BROWSER', 'ANDROID', 'IOS']);
const REGISTER_TIMEOUT_MS = 25_000;

type Typed = { deviceType?: unknown; status?: unknown; name?: unknown; id: string };
const usable = (r: Typed) => r.status === 'ONLINE' && !NOT_MACHINES.has(String(r.deviceType ?? ''));

// The online devices and edges that can serve a tunnel. An edge of a device already listed is
// the same machine and is offered once.
export function tunnelMachines(devices: readonly Device[] = [], edges: readonly Edge[] = []): Machine[] {
  const out: Machine[] = [];
  const deviceIds = new Set<string>();
  for (const d of devices as readonly Typed[]) {
    if (!usable(d)) continue;
    deviceIds.add(d.id);
    out.push({ id: d.id, name: typeof d.name === 'string' && d.name ? d.name : d.id });
  }
  for (const e of edges as readonly (Typed & { deviceId?: string })[]) {
    if (!usable(e) || deviceIds.has(e.id) || (e.deviceId && deviceIds.has(e.deviceId))) continue;
    out.push({ id: e.id, name: typeof e.name === 'string' && e.name ? e.name : e.id });
  }
  return out;
}

export interface TunnelDeps {
  registerPort(machineId: string, port: number): Promise<{ success?: boolean; error?: unknown }>;
  createSession(machineId: string, port: number): Promise<{ url?: unknown }>;
}

export const tunnelDeps: TunnelDeps = {
  async registerPort(edgeId, port) {
    const answer = await realtime().requestResponse(
      { type: 'FUNCTION_CALL_REQUEST_FRONT', payload: { edgeId, functionName: 'preview_register_port', args: { port } } },
      'FUNCTION_CALL_RESULT_FRONT',
      { timeout: REGISTER_TIMEOUT_MS },
    );
    return answer.payload as { success?: boolean; error?: unknown };
  },
  async createSession(edgeId, port) {
    return (await authRequest<{ url?: unknown }>('/preview/session', { method: 'POST', body: JSON.stringify({ edgeId, port }) })) as { url?: unknown };
  },
};

export async function publicUrlFor(machineId: string, address: string, deps: TunnelDeps = tunnelDeps): Promise<string> {
  const port = tunnelPort(address);
  const registered = await deps.registerPort(machineId, port);
  if (registered.success !== true) {
    throw new Error(typeof registered.error === 'string' && registered.error ? registered.error : `Nothing listening on port ${port}`);
  }
  const session = await deps.createSession(machineId, port);
  if (typeof session.url !== 'string' || !session.url) throw new Error('The tunnel answered without an address');
  return tunnelAddress(session.url, address);
}
