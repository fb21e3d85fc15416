// The user's secrets and connections: per machine, the tools signed in there with their accounts
// and the cloud storage connected, as the machine last reported them. Signing in and out,
// connecting storage and MCP servers happen in the machine's tool connections.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { machineKey } from '../../../lib/device';
import { ConnectionsDialog, machineConnections } from '../../connections';
import { machinesOf, promptAgent, type PanelMachine } from '../../../entities/connections';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../../entities/devices';
import { useSettingsDialog } from '../../../entities/settings';

function MachineVault({ machine, onManage }: { machine: PanelMachine; onManage(): void }) {
  const connections = machineConnections(machine.tools);
  return (
    <li className="machine" aria-label={machine.name}>
      <div className="machine-head">
        <span className={machine.online ? 'machine-dot dot-connected' : 'machine-dot dot-muted'} aria-hidden="true" />
        <span className="machine-name">{machine.name}</span>
        <span className="machine-type">{machine.online ? 'Online' : 'Offline'}</span>
        <button type="button" className="link-button vault-manage" aria-haspopup="dialog" aria-label={`Manage connections of ${machine.name}`} onClick={onManage}>
          Manage connections
        </button>
      </div>
      {connections.length ? (
        <ul className="vault-connections" aria-label={`Connections on ${machine.name}`}>
          {connections.map((c) => (
            <li key={c.key}>
              <span className="vault-tool">{c.label}</span>
              <span className="vault-accounts">{c.accounts.length ? c.accounts.join(', ') : 'Connected'}</span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="field-note">{machine.tools ? 'Nothing connected on this machine yet.' : 'This machine has not reported its tools yet.'}</p>
      )}
    </li>
  );
}

export function Vault() {
  const devices = useQuery(deviceListQuery());
  const clouds = useQuery(cloudDevicesQuery());
  const edges = useQuery(edgeListQuery());
  const [managing, setManaging] = useState<string | null>(null);
  const machines = machinesOf([...(devices.data ?? []), ...(clouds.data ?? [])], edges.data ?? []);
  const loading = devices.isPending || edges.isPending;
  const prompt = (text: string) => {
    setManaging(null);
    useSettingsDialog.getState().closeSettings();
    promptAgent(text);
  };
  return (
    <>
      {loading ? (
        <p className="field-note">Loading your machines…</p>
      ) : devices.isError || edges.isError ? (
        <p className="field-error">Could not load your machines.</p>
      ) : machines.length ? (
        <ul className="machine-list" aria-label="Connections by machine">
          {machines.map((m) => (
            <MachineVault key={machineKey(m)} machine={m} onManage={() => setManaging(m.id)} />
          ))}
        </ul>
      ) : (
        <p className="field-note">No machine is connected yet: tools and storage are connected on a machine.</p>
      )}
      {managing ? (
        <ConnectionsDialog title="Connections" machines={machines} initialMachineId={managing} context={{ onPrompt: prompt }} onClose={() => setManaging(null)} />
      ) : null}
    </>
  );
}
