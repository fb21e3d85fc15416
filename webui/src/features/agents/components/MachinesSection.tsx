// "Where your agent works": the cloud desktop's mode, and the machines the agent works on now
// with their folders.
import { useId, useState } from 'react';
import { FolderList } from '../../../components/FolderList';
import type { AgentSettingsUpdates, DeviceAgentConfig, GlobalAgentSettings, MachineEnabled } from '../../../lib/api/router';
import { ConnectionsDialog } from '../../connections';
import { deviceMachine, edgeMachine, promptAgent, type PanelPermissions } from '../../../entities/connections';
import { useSaveMachineFolders } from '../../../entities/agents';
import { agentMachines, machineSwitches, withMachineEnabled, cloudMode, followsGlobalCloudMode, localDesktopOnline, primaryMachine, workspaceEdge, type CloudMode, type Machine, type MachineCatalogue } from '../../../entities/agents';

type Scope = Pick<GlobalAgentSettings, 'devicesConfig' | 'edgesMcpConfigs'>;

export interface MachinesProps {
  // The agent's settings, or for the global scope the global defaults themselves.
  scope: Scope;
  global: GlobalAgentSettings | null;
  isGlobal: boolean;
  catalogue: MachineCatalogue;
  saveDevicesConfig: (next: Record<string, DeviceAgentConfig>) => void;
  saveEdgeFolders: (edgeId: string, paths: string[]) => void;
  // The machines switched on or off (their entries in either map).
  saveMachineSettings: (patch: Pick<AgentSettingsUpdates, 'devicesConfig' | 'edgesMcpConfigs'>) => void;
  // What the agent may use on a machine, edited in its tool connections.
  toolPermissions: PanelPermissions;
}

const MODES: { mode: CloudMode | 'global'; label: string; agent: string; global: string }[] = [
  { mode: 'on', label: 'Always on', agent: 'Always available to this agent, even alongside a local desktop.', global: 'Default agents to always use the cloud.' },
  { mode: 'auto', label: 'Auto', agent: 'Used only when no local desktop is online.', global: 'Used only when no local desktop is online.' },
  { mode: 'off', label: 'Off', agent: 'Never used by this agent.', global: 'Default agents to never use the cloud.' },
  { mode: 'global', label: 'Use global default', agent: 'Follow the global defaults.', global: '' },
];
const ENABLED: Record<CloudMode, MachineEnabled> = { on: 'on', auto: 'auto', off: false };

export function MachinesSection(props: MachinesProps) {
  const { scope, catalogue, isGlobal } = props;
  const global = isGlobal ? null : props.global;
  const cloudId = catalogue.cloudId;
  const mode = cloudMode(scope, global, cloudId);
  const following = !isGlobal && followsGlobalCloudMode(scope, cloudId);
  const localOnline = localDesktopOnline(scope, global, catalogue);
  const machines = agentMachines(scope, global, catalogue);
  const switches = machineSwitches(scope, global, catalogue);
  const primary = primaryMachine(machines, cloudId);
  const edge = catalogue.edges.length ? workspaceEdge(scope, global, catalogue.edges) : null;
  const group = useId();
  const [tools, setTools] = useState<Machine | null>(null);
  const panelMachine = (m: Machine) => {
    const record = m.kind === 'edge' ? catalogue.edges.find((e) => e.id === m.id) : catalogue.devices.find((d) => d.id === m.id);
    if (!record) return null;
    return m.kind === 'edge' ? edgeMachine(record as (typeof catalogue.edges)[number]) : deviceMachine(record as (typeof catalogue.devices)[number]);
  };
  const toolsMachine = tools ? panelMachine(tools) : null;
  const machineFolders = useSaveMachineFolders();
  const ownFolders = (m: Machine) => {
    if (m.kind === 'device') return catalogue.devices.find((d) => d.id === m.id)?.workspacePaths ?? [];
    const e = catalogue.edges.find((x) => x.id === m.id);
    return e?.workspacePaths ?? e?.workspacepaths ?? [];
  };

  const setMode = (next: CloudMode | 'global') => {
    if (!cloudId) return;
    const entry = { ...(scope.devicesConfig?.[cloudId] ?? {}) };
    if (next === 'global') delete entry.enabled;
    else entry.enabled = ENABLED[next];
    props.saveDevicesConfig({ ...(scope.devicesConfig ?? {}), [cloudId]: entry });
  };
  const saveFolders = (m: Machine, paths: string[]) => {
    if (m.kind === 'edge') props.saveEdgeFolders(m.id, paths);
    else props.saveDevicesConfig({ ...(scope.devicesConfig ?? {}), [m.id]: { ...(scope.devicesConfig?.[m.id] ?? {}), workspacePaths: paths } });
  };

  return (
    <div className="machines">
      {cloudId ? (
        <fieldset className="cloud-mode">
          <legend>
            Cloud desktop{mode === 'auto' && localOnline ? <span className="badge">Standby</span> : null}
          </legend>
          {MODES.filter((m) => m.mode !== 'global' || !isGlobal).map((m) => {
            const checked = m.mode === 'global' ? following : !following && mode === m.mode;
            return (
              <label key={m.mode} className="radio-row">
                <input type="radio" name={group} checked={checked} onChange={() => setMode(m.mode)} />
                <span>
                  <span className="radio-label">{m.label}</span>
                  <span className="field-note">{isGlobal ? m.global : m.agent}</span>
                </span>
              </label>
            );
          })}
        </fieldset>
      ) : null}
      {switches.length ? (
        <fieldset className="machine-switches">
          <legend>{isGlobal ? 'Machines agents work on by default' : 'Machines this agent works on'}</legend>
          {switches.map((m) => (
            <label key={`${m.kind}:${m.id}`} className="switch-row">
              <input
                type="checkbox"
                role="switch"
                aria-checked={m.enabled}
                checked={m.enabled}
                onChange={(e) => props.saveMachineSettings(withMachineEnabled(scope, global, catalogue, m, e.target.checked))}
              />
              <span className="radio-label">{m.name}</span>
              <span className="machine-type">{m.kind === 'edge' ? 'Edge' : 'Device'}</span>
            </label>
          ))}
        </fieldset>
      ) : null}
      {machines.length === 0 ? (
        <p className="field-note">No machine is online for this agent. Connect a PC or start the cloud desktop.</p>
      ) : (
        <ul className="machine-list" aria-label="Machines">
          {machines.map((m) => (
            <li key={`${m.kind}:${m.id}`} className="machine" aria-label={m.name}>
              <div className="machine-head">
                <span className="machine-name">{m.name}</span>
                <span className="machine-type">{m.kind === 'edge' ? 'Edge' : m.id === cloudId ? 'Cloud' : m.deviceType}</span>
                {primary?.id === m.id ? <span className="badge">Primary</span> : null}
                {m.kind === 'edge' && edge?.id === m.id ? <span className="badge">Workspace</span> : null}
                <button type="button" className="link-button machine-tools" aria-haspopup="dialog" onClick={() => setTools(m)}>
                  Tool connections
                </button>
              </div>
              <FolderList name={m.name} folders={m.folders} onSave={(paths) => saveFolders(m, paths)} />
              <details className="machine-own-folders">
                <summary>This machine's own folders</summary>
                <FolderList name={m.name} folders={ownFolders(m)} own busy={machineFolders.isPending} onSave={(paths) => machineFolders.mutate({ kind: m.kind, id: m.id, paths })} />
              </details>
            </li>
          ))}
        </ul>
      )}
      {tools && toolsMachine ? (
        <ConnectionsDialog
          title={`Tool connections: ${tools.name}`}
          machines={[toolsMachine]}
          permissionsFor={() => props.toolPermissions}
          context={{ onPrompt: (text) => (setTools(null), promptAgent(text)) }}
          onClose={() => setTools(null)}
        />
      ) : null}
    </div>
  );
}
