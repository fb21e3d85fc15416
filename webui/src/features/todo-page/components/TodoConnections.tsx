// The todo's tool connections: the machines its agent works on, what the agent may use there for
// this todo (kept with the todo's own overrides), and their tools.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { setRule } from '../../../lib/permissions';
import { agentMachines, effectiveSettings, useAgentSettingsList, useGlobalAgentSettings, useTodoSessionPermissions } from '../../../entities/agents';
import { ConnectionsDialog } from '../../connections';
import { deviceMachine, edgeMachine, promptAgent } from '../../../entities/connections';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../../entities/devices';

export function TodoConnections({ todoId, agentSettingsId }: { todoId: string; agentSettingsId: string | null | undefined }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="panel-button" aria-haspopup="dialog" onClick={() => setOpen(true)}>
        Tools
      </button>
      {open ? <TodoConnectionsDialog todoId={todoId} agentSettingsId={agentSettingsId} onClose={() => setOpen(false)} /> : null}
    </>
  );
}

function TodoConnectionsDialog({ todoId, agentSettingsId, onClose }: { todoId: string; agentSettingsId: string | null | undefined; onClose(): void }) {
  const agents = useAgentSettingsList();
  const global = useGlobalAgentSettings();
  const devices = useQuery(deviceListQuery());
  const edges = useQuery(edgeListQuery());
  const clouds = useQuery(cloudDevicesQuery());
  const override = useTodoSessionPermissions((s) => s.entries[todoId]);
  const agent = agents.data?.find((a) => a.id === agentSettingsId) ?? agents.data?.find((a) => a.isDefault) ?? agents.data?.[0];
  const cloudId = clouds.data?.[0]?.id ?? null;
  const allDevices = [...(devices.data ?? []), ...(clouds.data ?? [])];
  // The machines the agent works on for this todo, as its rules name them: an edge and the device
  // it runs on are two machines there.
  const machines = agentMachines(agent, global.data, { devices: allDevices, edges: edges.data ?? [], cloudId }).flatMap((m) => {
    const edge = m.kind === 'edge' ? edges.data?.find((e) => e.id === m.id) : undefined;
    const device = m.kind === 'device' ? allDevices.find((d) => d.id === m.id) : undefined;
    return edge ? [edgeMachine(edge)] : device ? [deviceMachine(device)] : [];
  });
  const rules = effectiveSettings(agent, global.data, override).permissions;
  return (
    <ConnectionsDialog
      title="Tools for this todo"
      machines={machines}
      loading={devices.isPending || edges.isPending || agents.isPending}
      permissionsFor={() => ({
        rules,
        ctx: { cloudId },
        onSet: (patterns, decision) => {
          const store = useTodoSessionPermissions.getState();
          const own = store.entries[todoId]?.permissions ?? { allow: [], ask: [], deny: [] };
          store.set(todoId, { permissions: patterns.reduce((r, p) => setRule(r, p, decision), own) });
        },
      })}
      context={{ onPrompt: (text) => (onClose(), promptAgent(text)) }}
      onClose={onClose}
    />
  );
}
