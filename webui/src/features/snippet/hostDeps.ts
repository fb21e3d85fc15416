// The page's services for one snippet: the machine the todo's agent runs commands on, the
// permission rules that decide them, file reads from the agent's workspace, the show upload.
import type { QueryClient } from '@tanstack/react-query';
import type { AgentSettings, Device, Edge, GlobalAgentSettings, TodoDetail } from '../../lib/api/router';
import { authRequest } from '../../lib/api/rest';
import { rpc } from '../../lib/api/trpc';
import { AWAITING_INPUT, runShellFunction } from '../../lib/device';
import { readFileBase64 } from '../../lib/realtime';
import { agentMachines, agentSettingsListQuery, effectiveSettings, globalAgentSettingsQuery, primaryMachine, useTodoSessionPermissions, workspaceEdge, edgeFolders } from '../../entities/agents';
import { connectedIn, type Connector, type ConnectorRequest, type ConnectorResult } from '../connections';
import { deviceMachine } from '../../entities/connections';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../entities/devices';
import { todoQuery } from '../../entities/todos';
import type { HostDeps, HostMachine, ShowOptions } from './actions';
import { readWorkspaceFile, type ChunkAnswer } from './readWorkspaceFile';
import { sendOnce } from './sentOnce';

interface Loaded {
  todo: TodoDetail | undefined;
  agent: AgentSettings | undefined;
  global: GlobalAgentSettings;
  devices: Device[];
  edges: Edge[];
  cloudId: string | null;
}

function snapshot(qc: QueryClient, todoId: string): Loaded | null {
  const agents = qc.getQueryData(agentSettingsListQuery().queryKey);
  const global = qc.getQueryData(globalAgentSettingsQuery().queryKey);
  const devices = qc.getQueryData(deviceListQuery().queryKey);
  const edges = qc.getQueryData(edgeListQuery().queryKey);
  const cloud = qc.getQueryData(cloudDevicesQuery().queryKey);
  if (!agents || !global || !devices || !edges || !cloud) return null;
  const todo = qc.getQueryData(todoQuery(todoId).queryKey);
  const agent = agents.find((a) => a.id === todo?.agentSettingsId) ?? agents.find((a) => a.isDefault) ?? agents[0];
  return { todo, agent, global, devices, edges, cloudId: cloud[0]?.id ?? null };
}

export const MACHINE_CHECKS = 50;
export const MACHINE_CHECK_MS = 100;

// The lists the machine choice needs: fetched where the cache lacks them (a fetch in flight is
// joined, not repeated), then looked for every 100 ms, 50 times at most, so a list that never
// comes (or keeps failing) ends the wait after five seconds.
async function loaded(qc: QueryClient, todoId: string): Promise<Loaded> {
  const lists = [agentSettingsListQuery(), globalAgentSettingsQuery(), deviceListQuery(), edgeListQuery(), cloudDevicesQuery()];
  for (const q of lists) void qc.ensureQueryData(q as Parameters<QueryClient['ensureQueryData']>[0]).catch(() => undefined);
  for (let check = 1; ; check++) {
    const s = snapshot(qc, todoId);
    if (s) return s;
    if (check >= MACHINE_CHECKS) throw new Error('Machine list unavailable');
    await new Promise((r) => setTimeout(r, MACHINE_CHECK_MS));
  }
}

const catalogue = (s: Loaded) => ({ devices: s.devices, edges: s.edges, cloudId: s.cloudId });

// The machine the agent's settings pick for running commands.
export function commandMachine(s: Loaded): HostMachine | null {
  const m = primaryMachine(agentMachines(s.agent, s.global, catalogue(s)), s.cloudId);
  return m ? { id: m.id, kind: m.kind, folders: m.folders } : null;
}

// The machine that serves workspace files: the agent's workspace edge, else its command machine.
export function fileMachine(s: Loaded): HostMachine | null {
  const edge = workspaceEdge(s.agent, s.global, s.edges);
  if (edge) return { id: edge.id, kind: 'edge', folders: edgeFolders(s.agent, s.global, edge) };
  return commandMachine(s);
}

// The command as the snippet asked for it: whichever machine it is, through its own shell
// function; the snippet hears of a time-out in seconds, as it gave the limit.
export async function runCommand(machineId: string, cmd: string, timeoutS: number): Promise<string> {
  const out = await runShellFunction(machineId, cmd, timeoutS);
  if (out.timedOut) throw new Error(`Command timed out after ${timeoutS}s`);
  if (out.awaitingInput) throw new Error(AWAITING_INPUT);
  return out.stdout;
}

export async function uploadShow(todoId: string, data: Uint8Array<ArrayBuffer>, o: ShowOptions): Promise<{ ref: unknown; blockId: unknown }> {
  const form = new FormData();
  const mime = o.mime || 'text/plain';
  form.append('file', new File([data], o.filename || 'snippet-output', { type: mime }), o.filename || 'snippet-output');
  form.append('todoId', todoId);
  if (o.title) form.append('title', o.title);
  if (o.alias) form.append('alias', o.alias);
  if (o.mime) form.append('mime', o.mime);
  const out = (await authRequest<{ ref?: unknown; blockId?: unknown }>('/resources/show', { method: 'POST', body: form })) as { ref?: unknown; blockId?: unknown };
  return { ref: out.ref ?? null, blockId: out.blockId ?? null };
}

// Shows the connector's window; resolves when the user closes it.
export type OpenConnector = (request: ConnectorRequest) => Promise<ConnectorResult>;

export async function connectOnDevice(qc: QueryClient, open: OpenConnector, deviceId: string, connector: Connector, reason: string) {
  const known = () => {
    const lists = [qc.getQueryData(deviceListQuery().queryKey), qc.getQueryData(cloudDevicesQuery().queryKey)];
    return lists.flatMap((l) => l ?? []).find((d) => d.id === deviceId) ?? null;
  };
  const device = known();
  if (!device) throw new Error('No connectable machine online');
  const machine = deviceMachine(device);
  const before = connectedIn(machine.tools, connector);
  let answer: ConnectorResult;
  try {
    answer = await open({ machine, connector, reason });
  } catch {
    throw new Error('Could not open the connect window');
  }
  if (answer === null) {
    await qc.refetchQueries({ queryKey: deviceListQuery().queryKey }).catch(() => {});
    await qc.refetchQueries({ queryKey: cloudDevicesQuery().queryKey }).catch(() => {});
  }
  const after = known();
  const connected = answer ?? (after ? connectedIn(deviceMachine(after).tools, connector) : false);
  return { connected, changed: connected && !before, deviceId };
}

export interface SnippetSource {
  todoId: string;
  blockId: string | null;
  // Whether the user is clicking or typing in this snippet right now.
  userActing(): boolean;
}

export function snippetHostDeps(qc: QueryClient, { todoId, blockId, userActing }: SnippetSource, confirmCommand: (cmd: string) => Promise<boolean>, openConnector: OpenConnector): HostDeps {
  return {
    async machine() {
      return commandMachine(await loaded(qc, todoId));
    },
    rules() {
      const s = snapshot(qc, todoId);
      const override = useTodoSessionPermissions.getState().entries[todoId];
      return { rules: effectiveSettings(s?.agent, s?.global, override).permissions, ctx: { cloudId: s?.cloudId ?? null } };
    },
    confirmCommand,
    runCommand,
    addChat: (text) => sendOnce(blockId, ['chat', text], userActing(), () => addChat(qc, todoId, text)),
    show: (data, o) => sendOnce(blockId, ['show', JSON.stringify(o), data], userActing(), () => uploadShow(todoId, data, o)),
    connect: (deviceId, connector, reason) => connectOnDevice(qc, openConnector, deviceId, connector, reason),
  };
}

// A chat message of the snippet's, in the todo with its agent settings; the backend keeps that
// the snippet sent it, not the user.
async function addChat(qc: QueryClient, todoId: string, text: string): Promise<void> {
  const todo = qc.getQueryData(todoQuery(todoId).queryKey);
  const s = snapshot(qc, todoId);
  const agentSettings = todo?.agentSettingsId ?? s?.agent?.id ?? null;
  if (!todo?.projectId || !agentSettings) throw new Error('Todo not ready');
  await rpc().todo.addMessage.mutate({ todoId, projectId: todo.projectId, content: text, agentSettings, origin: 'snippet' });
  void qc.invalidateQueries({ queryKey: todoQuery(todoId).queryKey });
}

export async function readSnippetFile(qc: QueryClient, todoId: string, blockId: string | null, path: string, onProgress: (f: number) => void): Promise<Uint8Array<ArrayBuffer>> {
  const s = await loaded(qc, todoId).catch(() => null);
  const machine = s ? fileMachine(s) : null;
  return readWorkspaceFile(
    {
      async readChunk(offset, length) {
        if (!machine) return null;
        const [rootPath, ...fallbackRootPaths] = machine.folders;
        // Without a workspace folder the machine would read relative to wherever it runs.
        if (!rootPath) return { error: 'no workspace folder for this todo on the machine' };
        const answer = await readFileBase64(machine.id, { path, rootPath, fallbackRootPaths, todoId, blockId, offset, length });
        return (answer ?? null) as ChunkAnswer | null;
      },
    },
    onProgress,
  );
}
