// The todo's tool connections: the machines its agent works on, what the agent may use there for
// this todo (kept with the todo's own overrides), and their tools.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { setRule } from '../../../lib/permissions';
import { agentMachines, effectiveSettings, useAgentSettingsList, useGlobalAgentSettings, useTodoSessionPermissions } from '../../agents';
import { ConnectionsDialog, promptAgent } from '../../connections';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery, machinesOf } from '../../devices';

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
  const used = new Set(agentMachines(agent, global.data, { devices: allDevices, edges: edges.data ?? [], cloudId }).map((m) => m.id));
  const all = machinesOf(allDevices, edges.data ?? []);
  // The agent's machines first; a device counts when it or its edge is one of them.
  const isUsed = (id: string) => used.has(id) || (edges.data ?? []).some((e) => e.deviceId === id && used.has(e.id));
  const machines = [...all.filter((m) => isUsed(m.id)), ...all.filter((m) => !isUsed(m.id))];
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
