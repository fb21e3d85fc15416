// What a tool call still needs the user's approval for, and the decision for a shell script on
// one machine, from the merged rules.
import { exactPattern, patternOfWords, patternsOf, type CommandPattern } from './commandPattern';
import { programName, runsOthers } from './programs';
import { decide, parsePattern, ruling, stricter, type Decision, type MatchContext, type PermissionRules } from './rules';
import { readScript, type SimpleCommand } from './shellScript';
import { loadShellSyntax, type ShellSyntax } from './shellSyntax';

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
  alwaysAsk: { text: string; pattern: string }[];
}

export const needsApproval = (p: PendingApprovals) => p.patterns.length > 0 || p.alwaysAsk.length > 0;

// Whether the rules allow one command's pattern: a program that runs others only by a rule for
// its exact words (or for every command), never by a prefix rule.
function allows(rules: PermissionRules, request: string, exact: boolean, ctx: MatchContext, fallback?: Decision): Decision {
  const r = ruling(rules, request, ctx, fallback);
  return r.decision === 'allow' && exact && r.tool === 1 ? 'ask' : r.decision;
}

const allowedBy = (rules: PermissionRules, pattern: string, exact: boolean, ctx: MatchContext) =>
  rules.allow.includes(pattern) || allows(rules, pattern, exact, ctx) === 'allow';

const MAX_DEPTH = 3;

// The word lists a deny rule is matched against for one command: its unquoted words with the
// program's name alone (no path), and for a program that runs others every tail of its words
// and every script its arguments hold (bash -c '…', git -c alias.x='!…', find -exec …).
function denyCandidates(sx: ShellSyntax, c: SimpleCommand, depth: number, out: string[][]): void {
  const literal: string[] = [];
  for (const w of c.words) {
    if (w.value === null) break;
    literal.push(w.value);
  }
  if (literal.length === 0) return;
  literal[0] = programName(literal[0]!);
  out.push(literal, c.words.map((w) => w.text));
  if (depth === 0 && !runsOthers(literal)) return;
  for (let i = 1; i < literal.length; i++) {
    out.push([programName(literal[i]!), ...literal.slice(i + 1)]);
    if (depth >= MAX_DEPTH) continue;
    const v = literal[i]!;
    const scripts = new Set([v, v.slice(v.indexOf('=') + 1), v.slice(v.lastIndexOf('=') + 1)].map((s) => s.replace(/^!/, '')));
    for (const s of scripts) for (const inner of readScript(sx, s)) denyCandidates(sx, inner, depth + 1, out);
  }
}

function denied(sx: ShellSyntax, commands: readonly SimpleCommand[], rules: PermissionRules, server: string, ctx: MatchContext): boolean {
  if (rules.deny.length === 0) return false;
  const lists: string[][] = [];
  for (const c of commands) denyCandidates(sx, c, 0, lists);
  return lists.some((words) => [patternOfWords(words), exactPattern(words)].some((p) => decide(rules, `${server}:${p}`, ctx) === 'deny'));
}

// The decision for running `script` on server `server`: deny when a deny rule names any command
// in it (wherever it hides), else the strictest of its commands'; a command that is not safe asks
// even where the rules would allow it.
export function decideScript(sx: ShellSyntax, rules: PermissionRules, server: string, script: string, ctx: MatchContext = {}, fallback?: Decision): Decision {
  const commands = readScript(sx, script);
  if (denied(sx, commands, rules, server, ctx)) return 'deny';
  let out: Decision = 'allow';
  for (const c of patternsOf(commands, script)) {
    let d = allows(rules, `${server}:${c.pattern}`, c.exact, ctx, fallback);
    if (!c.safe && d === 'allow') d = 'ask';
    out = stricter(out, d);
  }
  return out;
}

// The same, loading the parser first; without it every command asks.
export async function decideShellScript(rules: PermissionRules, server: string, script: string, ctx: MatchContext = {}, fallback?: Decision): Promise<Decision> {
  let sx: ShellSyntax;
  try {
    sx = await loadShellSyntax();
  } catch {
    return 'ask';
  }
  return decideScript(sx, rules, server, script, ctx, fallback);
}

// `serverPrefix` names the machine the call runs on ("{id}:" or "device:"), or "" for any. A shell
// block needs the parser: `sx` null (still loading) leaves the whole command to be approved once.
export function pendingApprovals(block: ToolBlock, rules: PermissionRules, serverPrefix: string, ctx: MatchContext = {}, sx: ShellSyntax | null = null): PendingApprovals {
  const keep = (list: string[]) => list.filter((p) => !allowedBy(rules, p, false, ctx));
  const isShell = (block.type ?? '').toLowerCase() === 'bash' && typeof block.cmd === 'string';
  let shell: CommandPattern[] | null = null;
  if (isShell) {
    const cmd = block.cmd as string;
    shell = sx
      ? patternsOf(readScript(sx, cmd), cmd)
      : [{ text: cmd.trim(), pattern: 'BASH(cmd: *)', safe: false, reasons: ['syntax'], exact: false }];
  }
  // Read here even when the block brings its own patterns: those cannot say that a command
  // hides what it runs.
  const alwaysAsk = (shell ?? []).filter((c) => !c.safe).map((c) => ({ text: c.text, pattern: `${serverPrefix}${c.pattern}` }));
  if (Array.isArray(block.generalized_pattern)) {
    return { patterns: keep(block.generalized_pattern.filter((p): p is string => typeof p === 'string')), alwaysAsk };
  }
  if (shell) {
    const patterns: string[] = [];
    for (const c of shell) {
      const pattern = `${serverPrefix}${c.pattern}`;
      if (c.safe && !allowedBy(rules, pattern, c.exact, ctx) && !coveredOnServer(rules, serverPrefix, c) && !patterns.includes(pattern)) patterns.push(pattern);
    }
    return { patterns, alwaysAsk };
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
