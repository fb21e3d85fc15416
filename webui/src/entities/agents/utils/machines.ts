// Where an agent works: the user's machines (devices and edges) that it may use, the cloud
// desktop's mode, each machine's folders, the primary machine and the workspace edge.
import type { AgentSettings, Device, Edge, GlobalAgentSettings, MachineEnabled } from '../../../lib/api/router';
import { createLogger } from '../../../lib/logger';

const log = createLogger('agents');

export type CloudMode = 'on' | 'auto' | 'off';

export interface MachineCatalogue {
  devices: Device[];
  edges: Edge[];
  cloudId: string | null;
}

export interface Machine {
  kind: 'device' | 'edge';
  id: string;
  name: string;
  deviceType: string;
  online: boolean;
  folders: string[];
}

type Scope = Partial<Pick<AgentSettings, 'devicesConfig' | 'edgesMcpConfigs'>> | null | undefined;

const NO_WORKSPACE = new Set(['WEB_EXTENSION', 'EXTENSION', 'BROWSER', 'ANDROID', 'IOS']);
export const isWorkspaceCapable = (deviceType: string | undefined) => !NO_WORKSPACE.has(deviceType ?? 'UNKNOWN');

export const catalogueFolders = (m: Device | Edge): string[] => m.workspacePaths ?? (m as Edge).workspacepaths ?? [];

const modeOf = (enabled: MachineEnabled | undefined): CloudMode | null =>
  enabled === undefined ? null : enabled === false ? 'off' : enabled === 'auto' ? 'auto' : 'on';

// The agent's own entry decides, else the global defaults', else always on.
export function cloudMode(agent: Scope, global: GlobalAgentSettings | null | undefined, cloudId: string | null): CloudMode {
  if (!cloudId) return 'off';
  return modeOf(agent?.devicesConfig?.[cloudId]?.enabled) ?? modeOf(global?.devicesConfig?.[cloudId]?.enabled) ?? 'on';
}

// Whether the agent follows the global default for the cloud desktop.
export const followsGlobalCloudMode = (agent: Scope, cloudId: string | null) => !cloudId || agent?.devicesConfig?.[cloudId]?.enabled === undefined;

function deviceEnabled(agent: Scope, global: GlobalAgentSettings | null | undefined, id: string): boolean {
  return (agent?.devicesConfig?.[id]?.enabled ?? global?.devicesConfig?.[id]?.enabled ?? true) !== false;
}

function edgeEnabled(agent: Scope, global: GlobalAgentSettings | null | undefined, id: string): boolean {
  return (agent?.edgesMcpConfigs?.[id]?.enabled ?? global?.edgesMcpConfigs?.[id]?.enabled ?? true) !== false;
}

export function localDesktopOnline(agent: Scope, global: GlobalAgentSettings | null | undefined, c: MachineCatalogue): boolean {
  const devices = c.devices.some(
    (d) => d.id !== c.cloudId && d.status === 'ONLINE' && isWorkspaceCapable(d.deviceType) && deviceEnabled(agent, global, d.id),
  );
  return devices || c.edges.some((e) => e.status === 'ONLINE' && isWorkspaceCapable(e.deviceType) && edgeEnabled(agent, global, e.id));
}

const edgeFoldersIn = (scope: Scope, id: string) => {
  const entry = scope?.edgesMcpConfigs?.[id];
  return entry?.quelmo_edge?.workspacePaths ?? entry?.quelmo?.workspacePaths;
};

// An agent without edge settings (a new one has an empty map) works in the machines' own folders.
const hasEdgeSettings = (agent: Scope) => Object.keys(agent?.edgesMcpConfigs ?? {}).length > 0;

export function edgeFolders(agent: Scope, global: GlobalAgentSettings | null | undefined, edge: Edge): string[] {
  if (!hasEdgeSettings(agent)) return catalogueFolders(edge);
  return edgeFoldersIn(agent, edge.id) ?? edgeFoldersIn(global, edge.id) ?? [];
}

export function deviceFolders(agent: Scope, global: GlobalAgentSettings | null | undefined, device: Device): string[] {
  const entry = agent?.devicesConfig?.[device.id];
  if (entry?.workspacePaths) return entry.workspacePaths;
  if (!entry) return catalogueFolders(device);
  return global?.devicesConfig?.[device.id]?.workspacePaths ?? [];
}

// The machines the agent works on now: online edges and devices enabled for it; the cloud
// desktop when always on, or on standby with no local desktop online.
export function agentMachines(agent: Scope, global: GlobalAgentSettings | null | undefined, c: MachineCatalogue): Machine[] {
  const mode = cloudMode(agent, global, c.cloudId);
  const cloudUsed = mode === 'on' || (mode === 'auto' && !localDesktopOnline(agent, global, c));
  const edges = c.edges
    .filter((e) => e.status === 'ONLINE' && edgeEnabled(agent, global, e.id))
    .map((e): Machine => ({ kind: 'edge', id: e.id, name: e.name ?? e.id, deviceType: e.deviceType ?? 'UNKNOWN', online: true, folders: edgeFolders(agent, global, e) }));
  const devices = c.devices
    .filter((d) => d.status === 'ONLINE' && (d.id === c.cloudId ? cloudUsed : deviceEnabled(agent, global, d.id)))
    .map((d): Machine => ({ kind: 'device', id: d.id, name: d.name, deviceType: d.deviceType ?? 'UNKNOWN', online: true, folders: deviceFolders(agent, global, d) }));
  return [...edges, ...devices];
}

// The machine whose folders the agent's file work reads from: the first it works on now that has
// folders (edges before devices).
export function workspaceMachine(agent: Scope, global: GlobalAgentSettings | null | undefined, c: MachineCatalogue): Machine | null {
  return agentMachines(agent, global, c).find((m) => m.folders.length > 0) ?? null;
}

export function primaryMachine(machines: readonly Machine[], cloudId: string | null): Machine | null {
  return (
    machines.find((m) => m.id !== cloudId && (m.deviceType === 'PC' || m.deviceType === 'cli')) ??
    machines.find((m) => m.id === cloudId) ??
    machines.find((m) => m.folders.length > 0) ??
    machines[0] ??
    null
  );
}

// The edge whose folders the agent's file work goes through.
export function workspaceEdge(agent: Scope, global: GlobalAgentSettings | null | undefined, edges: readonly Edge[]): Edge | null {
  const active = edges.filter((e) => edgeEnabled(agent, global, e.id) && edgeFolders(agent, global, e).length > 0 && e.status === 'ONLINE');
  if (active.length > 1) log.warn(`Multiple active workspace edges found (${active.length}). Using first one:`, active[0]!.id);
  if (active[0]) return active[0];
  const online = edges.find((e) => e.status === 'ONLINE');
  if (online) {
    log.warn(`No workspace edge available, using online edge: ${online.id}`);
    return online;
  }
  if (edges[0]) log.warn('No online edges available, using first available edge');
  return edges[0] ?? null;
}

// The per-machine switch: every online machine but the cloud desktop (which has its mode),
// on or off for the agent.
export interface MachineSwitch {
  kind: 'device' | 'edge';
  id: string;
  name: string;
  enabled: boolean;
}

export function machineSwitches(agent: Scope, global: GlobalAgentSettings | null | undefined, c: MachineCatalogue): MachineSwitch[] {
  return [
    ...c.edges.filter((e) => e.status === 'ONLINE').map((e): MachineSwitch => ({ kind: 'edge', id: e.id, name: e.name ?? e.id, enabled: edgeEnabled(agent, global, e.id) })),
    ...c.devices
      .filter((d) => d.status === 'ONLINE' && d.id !== c.cloudId)
      .map((d): MachineSwitch => ({ kind: 'device', id: d.id, name: d.name, enabled: deviceEnabled(agent, global, d.id) })),
  ];
}

// The settings that switch one machine on or off. A first entry keeps the folders the agent had
// there: an agent without edge settings works in every edge's own folders, and one without an
// entry for a device in that device's own folders, which a bare entry would end.
export function withMachineEnabled(
  agent: NonNullable<Scope>,
  global: GlobalAgentSettings | null | undefined,
  c: MachineCatalogue,
  machine: Pick<MachineSwitch, 'kind' | 'id'>,
  on: boolean,
): Pick<AgentSettings, 'devicesConfig'> | Pick<AgentSettings, 'edgesMcpConfigs'> {
  if (machine.kind === 'device') {
    const device = c.devices.find((d) => d.id === machine.id);
    const entry = agent.devicesConfig?.[machine.id] ?? { workspacePaths: device ? deviceFolders(agent, global, device) : [] };
    return { devicesConfig: { ...(agent.devicesConfig ?? {}), [machine.id]: { ...entry, enabled: on } } };
  }
  const configs = { ...(agent.edgesMcpConfigs ?? {}) };
  if (!hasEdgeSettings(agent)) for (const e of c.edges) configs[e.id] = { quelmo_edge: { workspacePaths: catalogueFolders(e) } };
  return { edgesMcpConfigs: { ...configs, [machine.id]: { ...(configs[machine.id] ?? {}), enabled: on } } };
}
