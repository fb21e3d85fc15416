// A machine's tool state lives where the machine itself is cached: a device's metadata in the
// device lists, or the edge in the edge list. Rescans and operations replace it there.
import { useQuery, type QueryClient } from '@tanstack/react-query';
import type { Device, Edge } from '../../../lib/api/router';
import { queryClient } from '../../../lib/api/queryClient';
import { rpc, trpc } from '../../../lib/api/trpc';
import { scanTools } from '../../../lib/realtime';
import type { MachineTools } from '../catalog/types';
import type { ToolMachine } from './types';
import { errorText } from '../../../lib/errors';
import { unanswered } from '../../../lib/api/noAnswer';
import { isOfflineRefusal, markReachable, markUnreachable } from '../../devices';

export const RESCAN_FAILED = 'Rescan failed';

export function setMachineTools(machine: ToolMachine, tools: MachineTools, qc: QueryClient = queryClient()): void {
  if (machine.kind === 'edge') {
    qc.setQueriesData<Edge[]>({ queryKey: trpc.edge.list.pathKey() }, (list) =>
      list?.map((e) => (e.id === machine.id ? { ...e, installedTools: tools } : e)),
    );
    return;
  }
  const patch = (list: Device[] | undefined) =>
    list?.map((d) => (d.id === machine.id ? { ...d, metadata: { ...(d.metadata ?? {}), installedTools: tools } } : d));
  qc.setQueriesData<Device[]>({ queryKey: trpc.device.list.pathKey() }, patch);
  qc.setQueriesData<Device[]>({ queryKey: trpc.device.cloud.pathKey() }, patch);
}

// The machine's tool state as the cached lists hold it (undefined: never reported).
export function machineTools(machine: ToolMachine, qc: QueryClient = queryClient()): MachineTools | undefined {
  if (machine.kind === 'edge') {
    for (const [, list] of qc.getQueriesData<Edge[]>({ queryKey: trpc.edge.list.pathKey() })) {
      const edge = list?.find((e) => e.id === machine.id);
      if (edge) return edge.installedTools;
    }
    return undefined;
  }
  for (const path of [trpc.device.list.pathKey(), trpc.device.cloud.pathKey()]) {
    for (const [, list] of qc.getQueriesData<Device[]>({ queryKey: path })) {
      const device = list?.find((d) => d.id === machine.id);
      if (device) return device.metadata?.installedTools;
    }
  }
  return undefined;
}

// The machine's tool state as the lists hold it (undefined: never reported).
export function useMachineTools(machine: ToolMachine): MachineTools | undefined {
  const devices = useQuery({ ...trpc.device.list.queryOptions({}), enabled: machine.kind === 'bridge' });
  const cloud = useQuery({ ...trpc.device.cloud.queryOptions({}), enabled: machine.kind === 'bridge' });
  const edges = useQuery({ ...trpc.edge.list.queryOptions({}), enabled: machine.kind === 'edge' });
  if (machine.kind === 'edge') return edges.data?.find((e) => e.id === machine.id)?.installedTools;
  const device = devices.data?.find((d) => d.id === machine.id) ?? cloud.data?.find((d) => d.id === machine.id);
  return device?.metadata?.installedTools;
}

// Why a rescan failed, as the user can act on it.
function rescanReason(e: unknown): string {
  if (unanswered(e)) return "the service can't be reached. Try again in a moment.";
  if (isOfflineRefusal(e)) return 'the machine is not connected. Start Quellmoth on it, then rescan.';
  return errorText(e).replace(/\.?$/, '.');
}

// Asks the machine which tools it has; the answer replaces its tool state. Fails with "Rescan
// failed: " and the reason.
export async function rescanTools(machine: ToolMachine): Promise<MachineTools> {
  let tools: MachineTools;
  try {
    tools =
      machine.kind === 'edge'
        ? ((await scanTools(machine.id)) as MachineTools)
        : await rpc().device.scanTools.mutate({ id: machine.id });
  } catch (e) {
    if (isOfflineRefusal(e)) markUnreachable(machine.id);
    throw new Error(`${RESCAN_FAILED}: ${rescanReason(e)}`, { cause: e });
  }
  if (!tools || typeof tools !== 'object') throw new Error(`${RESCAN_FAILED}: the machine sent no list of its tools.`);
  markReachable(machine.id);
  setMachineTools(machine, tools);
  return tools;
}
