// What a machine's last report shows connected, for a list of the user's secrets and connections:
// every tool signed in there with its accounts, and its cloud storage remotes. The service's own
// storage is no connection of the user's and stays out.
import { accountsOf, toolEntry, type MachineTools } from '../../../entities/tools';
import { connectableTools } from '../components/ToolConnectionsPanel';
import { OWN_STORAGE_TYPE, parseRemotes, providersOf, remoteDisplayName } from './rclone';

export interface Connection {
  key: string;
  label: string;
  accounts: string[];
}

export function machineConnections(tools: MachineTools | null | undefined): Connection[] {
  if (!tools) return [];
  const out: Connection[] = [];
  for (const [key, entry] of connectableTools()) {
    const state = tools[key];
    if (state?.authenticated) out.push({ key, label: entry.label, accounts: accountsOf(entry, state.statusOutput ?? '') });
  }
  const rclone = toolEntry('rclone');
  const storage = tools.rclone;
  if (rclone && storage?.installed) {
    for (const r of parseRemotes(storage.statusOutput ?? '', providersOf(rclone))) {
      if (r.type !== OWN_STORAGE_TYPE) out.push({ key: `rclone:${r.name}`, label: remoteDisplayName(r), accounts: [] });
    }
  }
  return out;
}
