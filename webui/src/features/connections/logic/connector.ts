// Connectors a snippet may ask the user to connect: a tool of the catalogue, or "tool:provider"
// for one of that tool's kinds of storage.
import { toolEntry, type MachineTools, type ToolEntry } from '../../../entities/tools';
import { parseRemotes, providersOf, type RcloneProvider } from './rclone';

export interface Connector {
  key: string;
  toolKey: string;
  entry: ToolEntry;
  provider: RcloneProvider | null;
}

export function connectorOf(key: string): Connector | null {
  const parts = key.split(':');
  if (parts.length > 2) return null;
  const [toolKey = '', providerKey] = parts;
  const entry = toolEntry(toolKey);
  if (!entry) return null;
  if (providerKey === undefined) return { key, toolKey, entry, provider: null };
  const provider = providersOf(entry).find((p) => p.key === providerKey);
  return provider ? { key, toolKey, entry, provider } : null;
}

// Whether the machine's last report shows the connector connected.
export function connectedIn(tools: MachineTools | null | undefined, c: Connector): boolean {
  const state = tools?.[c.toolKey];
  if (!c.provider) return !!state?.authenticated;
  const provider = c.provider;
  return parseRemotes(state?.statusOutput ?? '', [provider]).some((r) => r.provider?.key === provider.key);
}
