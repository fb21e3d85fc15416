// The workspace the user's machines and agents share: each machine's own folders, which every
// agent works in unless it was given folders of its own there, and the folders this browser
// holds. A device stands for the edge it runs.
import { useQuery } from '@tanstack/react-query';
import { FolderList } from '../../../components/FolderList';
import type { Device, Edge } from '../../../lib/api/router';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../../entities/devices';
import { useSaveMachineFolders, type FolderChange } from '../../../entities/agents';
import { BrowserFolders } from './BrowserFolders';

interface WorkspaceMachine {
  kind: FolderChange['kind'];
  id: string;
  name: string;
  type: string;
  online: boolean;
  folders: string[];
}

function workspaceMachines(devices: Device[], clouds: Device[], edges: Edge[]): WorkspaceMachine[] {
  const cloudIds = new Set(clouds.map((c) => c.id));
  const all = [...devices.filter((d) => !cloudIds.has(d.id)), ...clouds];
  const own = new Set(all.map((d) => d.id));
  return [
    ...all.map((d) => ({ kind: 'device' as const, id: d.id, name: d.name, type: cloudIds.has(d.id) ? 'Cloud' : (d.deviceType ?? 'Device'), online: d.status === 'ONLINE', folders: d.workspacePaths ?? [] })),
    ...edges
      .filter((e) => !e.deviceId || !own.has(e.deviceId))
      .map((e) => ({ kind: 'edge' as const, id: e.id, name: e.name ?? e.id, type: 'Edge', online: e.status === 'ONLINE', folders: e.workspacePaths ?? e.workspacepaths ?? [] })),
  ];
}

export function WorkspaceFiles() {
  const devices = useQuery(deviceListQuery());
  const clouds = useQuery(cloudDevicesQuery());
  const edges = useQuery(edgeListQuery());
  const save = useSaveMachineFolders();
  const machines = workspaceMachines(devices.data ?? [], clouds.data ?? [], edges.data ?? []);
  let list;
  if (devices.isPending || edges.isPending) list = <p className="field-note">Loading your machines…</p>;
  else if (devices.isError || edges.isError) list = <p className="field-error">Could not load your machines.</p>;
  else if (!machines.length) list = <p className="field-note">No machine is connected yet. Connect a PC or start the cloud desktop to give the agents a workspace.</p>;
  else
    list = (
      <ul className="machine-list" aria-label="Machines' folders">
        {machines.map((m) => (
          <li key={`${m.kind}:${m.id}`} className="machine" aria-label={m.name}>
            <div className="machine-head">
              <span className={m.online ? 'machine-dot dot-connected' : 'machine-dot dot-muted'} aria-hidden="true" />
              <span className="machine-name">{m.name}</span>
              <span className="machine-type">
                {m.type} · {m.online ? 'Online' : 'Offline'}
              </span>
            </div>
            <FolderList name={m.name} folders={m.folders} onSave={(paths) => save.mutate({ kind: m.kind, id: m.id, paths })} />
          </li>
        ))}
      </ul>
    );
  return (
    <>
      <p className="field-note">Every agent works in these folders unless it has folders of its own on that machine.</p>
      {list}
      <h4 className="settings-subhead">This browser</h4>
      <BrowserFolders />
    </>
  );
}
