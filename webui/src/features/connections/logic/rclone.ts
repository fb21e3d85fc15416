// Cloud storage through rclone remotes: reading the remote list, naming remotes for people,
// the commands that browse, create and delete, and the checks on a pasted sign-in address.
import { stripTerminalCodes } from '../../../lib/device';
import { quotePosix } from '../../../lib/shell/quote';
import type { RcloneProvider as CatalogueProvider, ToolEntry } from '../../tools';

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

// --- A pasted address from the browser after an OAuth approval.
export type PasteResult = { ok: true; code: string; state: string } | { ok: true; error: string; state: string } | { ok: false; message: string };

export function checkOauthPaste(text: string, attemptState: string): PasteResult {
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return { ok: false, message: "Paste the full address from the browser's address bar." };
  }
  const q = url.searchParams;
  const state = q.get('state');
  const code = q.get('code');
  const error = q.get('error');
  if (!state || (!code && !error)) return { ok: false, message: 'That address has no sign-in code — copy it after approving access.' };
  if (state !== attemptState) return { ok: false, message: 'That address belongs to another sign-in attempt — copy the one from this connect.' };
  if (code) return { ok: true, code, state };
  return { ok: true, state, error: (q.get('error_description') || error || 'denied').slice(0, 500) };
}

// --- S3: the keys reach the machine only in the command's environment.
export const S3_MS = 45_000;

export interface S3Form {
  accessKeyId: string;
  secretAccessKey: string;
  region: string;
  sessionToken: string;
}

export const S3_REQUIRED = 'Enter an access key ID, secret access key, and AWS region.';

export function s3FormError(f: S3Form): string | null {
  return f.accessKeyId.trim() && f.secretAccessKey.trim() && f.region.trim() ? null : S3_REQUIRED;
}

export function s3Environment(f: S3Form): Record<string, string> {
  const env: Record<string, string> = {
    RCLONE_S3_PROVIDER: 'AWS',
    RCLONE_S3_ENV_AUTH: 'false',
    RCLONE_S3_ACCESS_KEY_ID: f.accessKeyId.trim(),
    RCLONE_S3_SECRET_ACCESS_KEY: f.secretAccessKey.trim(),
    RCLONE_S3_REGION: f.region.trim(),
  };
  if (f.sessionToken.trim()) env.RCLONE_S3_SESSION_TOKEN = f.sessionToken.trim();
  return env;
}

// Checks the keys by listing buckets without any configuration file (exit 2 when refused), then
// writes the remote's section into rclone's configuration with the shell's own printf, so the
// keys never become a process argument that other users of the machine could read.
export function s3ConnectCommand(remote: string): string {
  const name = quotePosix(remote);
  return [
    'rclone --config /dev/null lsd :s3: >/dev/null 2>&1 || exit 2',
    'umask 077',
    'conf=$(rclone config file 2>/dev/null | tail -n 1) && [ -n "$conf" ] || exit 1',
    'mkdir -p "$(dirname "$conf")" || exit 1',
    `{ printf '\\n[%s]\\ntype = s3\\nprovider = AWS\\nenv_auth = false\\naccess_key_id = %s\\nsecret_access_key = %s\\nregion = %s\\n' ${name} "$RCLONE_S3_ACCESS_KEY_ID" "$RCLONE_S3_SECRET_ACCESS_KEY" "$RCLONE_S3_REGION"` +
      ` && if [ -n "$RCLONE_S3_SESSION_TOKEN" ]; then printf 'session_token = %s\\n' "$RCLONE_S3_SESSION_TOKEN"; fi; } >> "$conf" || exit 1`,
    `rclone config show ${name} >/dev/null 2>&1 || exit 1`,
  ].join('\n');
}

export const newS3RemoteName = (uuid: string) => `s3_${uuid.replace(/-/g, '')}`;

// What the user reads after the S3 command: null when connected.
export function s3Outcome(r: { exitCode: number | null } | null): string | null {
  if (!r) return 'Could not confirm S3 setup. Check that the host is online and refresh connections before trying again.';
  if (r.exitCode === 0) return null;
  if (r.exitCode === 2) return 'S3 access check failed. Check the credentials, region, and s3:ListAllMyBuckets permission.';
  if (r.exitCode === null) return 'The host did not finish connecting. Refresh connections before trying again.';
  return 'Could not configure S3. Check that rclone is installed and its config is writable.';
}
