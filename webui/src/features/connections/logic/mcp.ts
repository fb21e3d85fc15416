// MCP servers on a machine, through the mcporter command-line tool in the home folder.
import { quotePosix } from '../../../lib/shell/quote';

export const MCP_PREFIX = 'cd ~ && mcporter ';
export const MCP_LIST_MS = 20_000;
export const MCP_OPEN_MS = 45_000;
export const MCP_ADD_MS = 20_000;
export const MCP_REMOVE_MS = 15_000;

export interface McpServer {
  name: string;
  baseUrl?: string;
  command?: string;
  args?: string[];
  source?: string;
}

export const listServersCommand = () => `${MCP_PREFIX}config list --json`;
export const openServerCommand = (name: string) => `${MCP_PREFIX}list ${quotePosix(name)} --json`;
export const removeServerCommand = (name: string) => `${MCP_PREFIX}config remove ${quotePosix(name)}`;

const NAME = /^[A-Za-z0-9_][A-Za-z0-9_.-]*$/;
export const validServerName = (name: string) => NAME.test(name);
export const canAddServer = (name: string, target: string) => validServerName(name) && target.trim() !== '';

// The target (an address or a command line) stays one word: mcporter reads it as one.
export function addServerCommand(name: string, target: string): string {
  if (!canAddServer(name, target)) throw new Error('Invalid MCP server');
  return `${MCP_PREFIX}config add ${quotePosix(name)} ${quotePosix(target.trim())} --scope home`;
}

export function parseServers(json: unknown): McpServer[] {
  const list = (json as { servers?: unknown } | null)?.servers;
  if (!Array.isArray(list)) return [];
  return list
    .filter((s): s is Record<string, unknown> => !!s && typeof s === 'object' && typeof (s as { name?: unknown }).name === 'string')
    .map((s) => ({
      name: s.name as string,
      baseUrl: typeof s.baseUrl === 'string' ? s.baseUrl : undefined,
      command: typeof s.command === 'string' ? s.command : undefined,
      args: Array.isArray(s.args) ? s.args.filter((a): a is string => typeof a === 'string') : undefined,
      source: sourceOf(s.source),
    }));
}

function sourceOf(v: unknown): string | undefined {
  if (typeof v === 'string') return v;
  if (v && typeof v === 'object' && typeof (v as { kind?: unknown }).kind === 'string') return (v as { kind: string }).kind;
  return undefined;
}

// Only servers of the local configuration can be removed.
export const removable = (s: McpServer) => !s.source || s.source === 'local' || s.source === 'home' || s.source === 'project';

export const serverTarget = (s: McpServer) => s.baseUrl ?? [s.command, ...(s.args ?? [])].filter(Boolean).join(' ');

export interface McpTools {
  status: 'ok' | 'error';
  tools: { name: string; description?: string }[];
  error?: string;
}

export function parseServerTools(output: string): McpTools {
  try {
    const v = JSON.parse(output) as { status?: unknown; tools?: unknown; error?: unknown };
    if (v.status === 'ok') {
      const tools = Array.isArray(v.tools)
        ? v.tools.filter((t): t is { name: string; description?: string } => !!t && typeof t === 'object' && typeof (t as { name?: unknown }).name === 'string')
        : [];
      return { status: 'ok', tools: tools.map((t) => ({ name: t.name, description: typeof t.description === 'string' ? t.description : undefined })) };
    }
    return { status: 'error', tools: [], error: typeof v.error === 'string' ? v.error : String(v.error ?? 'error') };
  } catch {
    return { status: 'error', tools: [], error: output.slice(-300) };
  }
}
