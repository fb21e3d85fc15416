// The machines the todo's agent works on: the one whose folders refreshing changed files reads,
// and the one a terminal opens on, the agent's first device with folders (the device runner
// reaches bridge devices), in its first folder. None on a read-only page.
import { useCallback, useMemo } from 'react';
import { useQuery } from '@tanstack/react-query';
import type { AgentSettings, GlobalAgentSettings } from '../../../lib/api/router';
import { agentMachines, workspaceMachine } from '../../../entities/agents';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../../entities/devices';
import type { EdgeTarget } from '../components/ChangesView';
import { useCollectedPanelStore } from '../stores/collectedPanelStore';

interface TodoMachines {
  todoId: string;
  readOnly: boolean;
  agentSettingsId: string | null | undefined;
  agents: AgentSettings[] | undefined;
  globalSettings: GlobalAgentSettings | undefined;
}

export function useTodoMachines({ todoId, readOnly, agentSettingsId, agents, globalSettings }: TodoMachines) {
  const devices = useQuery({ ...deviceListQuery(), enabled: !readOnly });
  const edges = useQuery({ ...edgeListQuery(), enabled: !readOnly });
  const cloud = useQuery({ ...cloudDevicesQuery(), enabled: !readOnly });
  const { machine, terminalMachine } = useMemo(() => {
    if (readOnly) return { machine: null, terminalMachine: null };
    const agent = (agents ?? []).find((a) => a.id === agentSettingsId) ?? agents?.find((a) => a.isDefault) ?? null;
    const cloudDevices = cloud.data ?? [];
    const catalogue = { devices: [...(devices.data ?? []), ...cloudDevices], edges: edges.data ?? [], cloudId: cloudDevices[0]?.id ?? null };
    return {
      machine: workspaceMachine(agent, globalSettings, catalogue),
      terminalMachine: agentMachines(agent, globalSettings, catalogue).find((m) => m.kind === 'device' && m.folders.length > 0) ?? null,
    };
  }, [readOnly, agents, globalSettings, agentSettingsId, devices.data, edges.data, cloud.data]);
  const edge: EdgeTarget | null = useMemo(() => (machine ? { edgeId: machine.id, workspacePaths: machine.folders } : null), [machine]);
  const openTerminal = useCallback(() => {
    if (terminalMachine) useCollectedPanelStore.getState().openTerminal(todoId, { deviceId: terminalMachine.id, name: terminalMachine.name, cwd: terminalMachine.folders[0] });
  }, [terminalMachine, todoId]);
  return { edge, terminalMachine, openTerminal };
}
