// Cloud storage through rclone remotes: reading the remote list, naming remotes for people,
// the commands that browse, create and delete.
import { stripTerminalCodes } from '../../../lib/device';
import { quotePosix } from '../../../lib/shell/quote';
import type { RcloneProvider as CatalogueProvider, ToolEntry } from '../../../entities/tools';

// A provider of the catalogue's rclone entry, with its key there.
export type RcloneProvider = CatalogueProvider & { key: string };

export const providersOf = (entry: ToolEntry | undefined): RcloneProvider[] => Object.entries(entry?.providers ?? {}).map(([key, p]) => ({ ...p, key }));

export interface Remote {
  name: string;
  type: string;
  description?: string;
  provider: RcloneProvider | null;
}

// The service's own storage type: present on machines, but no account of the user's.
export const OWN_STORAGE_TYPE = 'quellmoth';
export const LIST_REMOTES_CMD = 'rclone listremotes --json || rclone listremotes --long';
export const LIST_REMOTES_MS = 10_000;
export const USER_INFO_MS = 15_000;
export const BROWSE_MS = 30_000;

function jsonArray(text: string): unknown[] | null {
  const start = text.indexOf('[');
  const end = text.lastIndexOf(']');
  if (start < 0 || end < start) return null;
  try {
    const v = JSON.parse(text.slice(start, end + 1)) as unknown;
    return Array.isArray(v) ? v : null;
  } catch {
    return null;
  }
}

export function parseRemotes(output: string, providers: readonly RcloneProvider[]): Remote[] {
  const text = stripTerminalCodes(output);
  const providerOf = (type: string) => providers.find((p) => p.rcloneType === type) ?? null;
  const list = jsonArray(text);
  const raw: { name: string; type: string; description?: string }[] = [];
  if (list) {
    for (const e of list) {
      if (!e || typeof e !== 'object') continue;
      const r = e as Record<string, unknown>;
      if (typeof r.name !== 'string' || !r.name) continue;
      raw.push({ name: r.name, type: typeof r.type === 'string' ? r.type : '', description: typeof r.description === 'string' && r.description ? r.description : undefined });
    }
  } else {
    for (const line of text.split(/\r?\n/)) {
      const m = /^\s*([^\s:][^:]*):\s+(\S+)/.exec(line);
      if (m) raw.push({ name: m[1]!, type: m[2]! });
    }
  }
  return raw.map((r) => ({ ...r, name: r.name.replace(/:$/, ''), provider: providerOf(r.type) }));
}

// The machine's rclone state as the tool state records it.
export function rcloneStatus(remotes: readonly Remote[]) {
  const accounts = remotes.filter((r) => r.type !== OWN_STORAGE_TYPE);
  return { installed: true, authenticated: accounts.length > 0, statusOutput: remotes.map((r) => `${r.name}: ${r.type}`).join('\n') };
}

export function remoteDisplayName(remote: Pick<Remote, 'name' | 'description' | 'provider'>): string {
  if (remote.description) return remote.description;
  const name = remote.name.endsWith(':') ? remote.name : `${remote.name}:`;
  const p = remote.provider;
  if (p) {
    if (name === `${p.remoteName}:`) return p.label;
    const prefix = `${p.remoteName}-`;
    if (name.startsWith(prefix)) {
      const x = name.slice(prefix.length, -1);
      if (x) return x.includes('@') ? `${p.label} (${x})` : `${p.label} ${x}`;
    }
  }
  return name.slice(0, -1);
}

// The command that names the account behind a remote, or null when the name cannot go into one.
export function userInfoCommand(provider: RcloneProvider | null, remoteName: string): string | null {
  if (!provider?.userInfoCmd || !/^[A-Za-z0-9_]+$/.test(remoteName)) return null;
  return provider.userInfoCmd.split('{{REMOTE}}').join(remoteName);
}

export function accountOf(output: string): string | null {
  const t = output.trim();
  return t.includes('@') ? t : null;
}

export const remoteTarget = (remote: string, path: string) => `${remote}:${path}`;
export const browseCommand = (remote: string, path: string) => `rclone lsjson ${quotePosix(remoteTarget(remote, path))}`;
export const deleteRemoteCommand = (remote: string) => `rclone config delete ${quotePosix(remote)}`;

export interface Entry {
  Name: string;
  Path: string;
  IsDir: boolean;
  Size?: number;
  ModTime?: string;
}

// Folders first, then by name.
export function parseListing(output: string): Entry[] {
  const list = jsonArray(stripTerminalCodes(output)) ?? [];
  return list
    .filter((e): e is Entry => !!e && typeof e === 'object' && typeof (e as Entry).Name === 'string')
    .map((e) => ({ ...e, IsDir: Boolean(e.IsDir), Path: typeof e.Path === 'string' ? e.Path : e.Name }))
    .sort((a, b) => (a.IsDir === b.IsDir ? a.Name.localeCompare(b.Name) : a.IsDir ? -1 : 1));
}

export type FolderOp = 'mkdir' | 'delete';

export function folderOpCommand(provider: RcloneProvider, op: FolderOp, remote: string, path: string): string {
  const template = provider[op];
  if (!template) throw new Error(`rclone ${op} not supported for ${provider.label}`);
  return template.split('{{TARGET}}').join(quotePosix(remoteTarget(remote, path)));
}

export function folderNameError(name: string): string | null {
  return name.includes('/') ? 'Folder name cannot contain "/"' : null;
}

export const joinPath = (dir: string, name: string) => (dir ? `${dir.replace(/\/+$/, '')}/${name}` : name);
