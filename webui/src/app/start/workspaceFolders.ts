// The folders named with -w at start: added to this machine's own device, and an agent that
// works in exactly them made the current project's agent. Only this machine's device: with two
// of the user's machines online the folders of this one must never land on the other.
import type { QueryClient } from '@tanstack/react-query';
import { createLogger } from '../../lib/logger';
import { rpc, trpc } from '../../lib/api/trpc';
import type { AgentSettings, Device, Edge } from '../../lib/api/router';
import { optionList, type CliArgs } from './cliArgs';

const log = createLogger('workspace-folders');

export const EDGE_MCP_NAME = 'quelmo_edge';
export const NEW_AGENT_NAME = 'New Workspace';

const DRIVE_PATH = /^[A-Za-z]:[\\/]/;

// Absolute (relative ones joined to `pwd`) and normalised: no ".", no empty parts, ".." drops
// the part before it, a leading "/" kept, no trailing "/" but for "/" itself. A Windows drive
// path is already absolute and kept as it is.
export function normalizeWorkspacePath(path: string, pwd: string): string {
  if (DRIVE_PATH.test(path)) return path;
  const absolute = path.startsWith('/') ? path : `${pwd}/${path}`;
  const parts: string[] = [];
  for (const part of absolute.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  const lead = absolute.startsWith('/') ? '/' : '';
  return `${lead}${parts.join('/')}` || '/';
}

export function workspacePathsFromArgs(args: CliArgs | null): string[] {
  if (!args) return [];
  const pwd = optionList(args.pwd)[0] ?? '';
  const out: string[] = [];
  for (const p of optionList(args.workspacePath)) {
    const n = normalizeWorkspacePath(p, pwd);
    if (!out.includes(n)) out.push(n);
  }
  return out;
}

const online = (status: string | undefined) => status === 'ONLINE';

// This machine's device, when it is online: the edge of the device whose id the bridge agent
// reported for this machine.
export function ownDeviceEdge(edges: readonly Edge[], devices: readonly Device[], localDeviceId: string): Edge | null {
  if (!localDeviceId) return null;
  const device = devices.find((d) => d.id === localDeviceId);
  return edges.find((e) => e.deviceId === localDeviceId && (online(e.status) || online(device?.status))) ?? null;
}

export function agentFoldersOn(agent: AgentSettings, edgeId: string): string[] {
  const config = agent.edgesMcpConfigs?.[edgeId];
  return (config?.quelmo_edge ?? config?.quelmo)?.workspacePaths ?? [];
}

const sameSet = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((p) => b.includes(p)) && b.every((p) => a.includes(p));

export function agentNameFor(paths: readonly string[]): string {
  const first = paths[0] ?? '';
  return first.split('/').filter(Boolean).pop() || NEW_AGENT_NAME;
}

export interface WorkspaceFolderStep {
  paths: string[];
  edge: Edge;
  agents: readonly AgentSettings[];
  projectId: string;
  setProjectAgent(projectId: string, agentSettingsId: string): Promise<void>;
}

export async function addWorkspaceFolders(qc: QueryClient, step: WorkspaceFolderStep): Promise<void> {
  const { paths, edge, agents, projectId } = step;
  const known = edge.workspacepaths ?? [];
  const added = paths.filter((p) => !known.includes(p));
  if (added.length > 0) {
    await rpc().edge.update.mutate({ edgeId: edge.id, updates: { workspacepaths: [...known, ...added] } });
    const edges = await qc.fetchQuery({ ...trpc.edge.list.queryOptions({}), staleTime: 0 });
    const saved = edges.find((e) => e.id === edge.id)?.workspacepaths ?? [];
    for (const p of added) if (!saved.includes(p)) log.warn(`workspace folder was not saved on this machine: ${p}`);
  }
  const existing = agents.find((a) => sameSet(agentFoldersOn(a, edge.id), paths));
  if (existing) {
    await step.setProjectAgent(projectId, existing.id);
    return;
  }
  const agent = await rpc().agentSettings.create.mutate({ name: agentNameFor(paths) });
  await rpc().agentSettings.updateEdgeMCPConfig.mutate({
    agentSettingsId: agent.id,
    edgeId: edge.id,
    mcpName: EDGE_MCP_NAME,
    config: { workspacePaths: paths },
  });
  await qc.invalidateQueries({ queryKey: trpc.agentSettings.list.queryKey() });
  await step.setProjectAgent(projectId, agent.id);
}
