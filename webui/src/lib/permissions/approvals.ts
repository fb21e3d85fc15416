// What a tool call still needs the user's approval for, and the decision for a shell script on
// one machine, from the merged rules.
import type { CommandPattern } from './commandPattern';
import { allowsCommand, parsePattern, type Decision, type MatchContext, type PermissionRules } from './rules';
import { loadShellReader, type ShellReader } from './shellReader';

// The keys of a tool block that approvals read.
export interface ToolBlock {
  type?: string;
  pattern?: string | null;
  generalized_pattern?: unknown;
  cmd?: string | null;
}

export interface PendingApprovals {
  // Patterns the user may approve (and may keep as allow rules).
  patterns: string[];
  // Commands that ask every time, whatever the allow rules say: approved once, never kept.
  // A script too long to read has no pattern at all.
  alwaysAsk: { text: string; pattern: string | null }[];
  // What the user should know of code the commands run from the folder's files.
  notes?: string[];
}

const allowedBy = (rules: PermissionRules, pattern: string, exact: boolean, ctx: MatchContext) =>
  rules.allow.includes(pattern) || allowsCommand(rules, pattern, exact, ctx) === 'allow';

// The decision for running `script` on server `server` (see decision.ts), once the parser has
// loaded; without it every command asks.
export async function decideShellScript(rules: PermissionRules, server: string, script: string, ctx: MatchContext = {}, fallback?: Decision): Promise<Decision> {
  let reader: ShellReader;
  try {
    reader = await loadShellReader();
  } catch {
    return 'ask';
  }
  return reader.decide(rules, server, script, ctx, fallback);
}

// `serverPrefix` names the machine the call runs on ("{id}:" or "device:"), or "" for any. A shell
// block needs the parser: `reader` null (still loading) leaves the whole command to be approved once.
export function pendingApprovals(block: ToolBlock, rules: PermissionRules, serverPrefix: string, ctx: MatchContext = {}, reader: ShellReader | null = null): PendingApprovals {
  const keep = (list: string[]) => list.filter((p) => !allowedBy(rules, p, false, ctx));
  const isShell = (block.type ?? '').toLowerCase() === 'bash' && typeof block.cmd === 'string';
  let shell: CommandPattern[] | null = null;
  if (isShell) {
    const cmd = block.cmd as string;
    shell = reader
      ? reader.patterns(cmd)
      : [{ text: cmd.trim(), pattern: 'BASH(cmd: *)', safe: false, reasons: ['syntax'], exact: false }];
  }
  // Read here even when the block brings its own patterns: those cannot say that a command
  // hides what it runs.
  const alwaysAsk = (shell ?? [])
    .filter((c) => !c.safe)
    .map((c) => ({ text: c.text, pattern: c.reasons.includes('too-long') ? null : `${serverPrefix}${c.pattern}` }));
  const notes = [...new Set((shell ?? []).flatMap((c) => (c.note ? [c.note] : [])))];
  const extra = notes.length > 0 ? { notes } : {};
  if (Array.isArray(block.generalized_pattern)) {
    return { patterns: keep(block.generalized_pattern.filter((p): p is string => typeof p === 'string')), alwaysAsk, ...extra };
  }
  if (shell) {
    const patterns: string[] = [];
    for (const c of shell) {
      const pattern = `${serverPrefix}${c.pattern}`;
      if (c.safe && !allowedBy(rules, pattern, c.exact, ctx) && !coveredOnServer(rules, serverPrefix, c) && !patterns.includes(pattern)) patterns.push(pattern);
    }
    return { patterns, alwaysAsk, ...extra };
  }
  return { patterns: keep([block.pattern || `${block.type ?? 'TOOL'}(*)`]), alwaysAsk: [] };
}

// An allow rule of that very server for any command, or for this command's pattern (exactly, or
// by prefix when the rule's command ends in "*" and the command is not one that runs others).
function coveredOnServer(rules: PermissionRules, serverPrefix: string, c: CommandPattern): boolean {
  const server = serverPrefix ? serverPrefix.slice(0, -1) : '*';
  return rules.allow.some((rule) => {
    const r = parsePattern(rule);
    if (r.server !== server) return false;
    if (r.tool === 'BASH' || r.tool === c.pattern) return true;
    const m = /^BASH\(cmd: (.*)\)$/.exec(r.tool);
    return !c.exact && !!m && m[1]!.endsWith('*') && c.pattern.startsWith(`BASH(cmd: ${m[1]!.slice(0, -1)}`);
  });
}
