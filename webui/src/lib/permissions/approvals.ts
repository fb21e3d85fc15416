// What a tool call still needs the user's approval for, and the decision for a shell script on
// one machine, from the merged rules.
import { commandPatterns } from './commandPattern';
import { decide, parsePattern, stricter, type Decision, type MatchContext, type PermissionRules } from './rules';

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

const allowedBy = (rules: PermissionRules, pattern: string, ctx: MatchContext) =>
  rules.allow.includes(pattern) || decide(rules, pattern, ctx) === 'allow';

// `serverPrefix` names the machine the call runs on ("{id}:" or "device:"), or "" for any.
export function pendingApprovals(block: ToolBlock, rules: PermissionRules, serverPrefix: string, ctx: MatchContext = {}): PendingApprovals {
  const keep = (list: string[]) => list.filter((p) => !allowedBy(rules, p, ctx));
  const shell = (block.type ?? '').toLowerCase() === 'bash' && typeof block.cmd === 'string' ? commandPatterns(block.cmd) : null;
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
      if (c.safe && !allowedBy(rules, pattern, ctx) && !coveredOnServer(rules, serverPrefix, c.pattern) && !patterns.includes(pattern)) patterns.push(pattern);
    }
    return { patterns, alwaysAsk };
  }
  return { patterns: keep([block.pattern || `${block.type ?? 'TOOL'}(*)`]), alwaysAsk: [] };
}

// An allow rule of that very server for any command, or for this command's pattern (exactly, or
// by prefix when the rule's command ends in "*").
function coveredOnServer(rules: PermissionRules, serverPrefix: string, tool: string): boolean {
  const server = serverPrefix ? serverPrefix.slice(0, -1) : '*';
  return rules.allow.some((rule) => {
    const r = parsePattern(rule);
    if (r.server !== server) return false;
    if (r.tool === 'BASH' || r.tool === tool) return true;
    const m = /^BASH\(cmd: (.*)\)$/.exec(r.tool);
    return !!m && m[1]!.endsWith('*') && tool.startsWith(`BASH(cmd: ${m[1]!.slice(0, -1)}`);
  });
}

// The decision for running `script` on server `server`: the strictest of its commands'; a
// command that is not safe asks even where the rules would allow it.
export function decideShellScript(rules: PermissionRules, server: string, script: string, ctx: MatchContext = {}, fallback?: Decision): Decision {
  let out: Decision = 'allow';
  for (const c of commandPatterns(script)) {
    let d = decide(rules, `${server}:${c.pattern}`, ctx, fallback);
    if (!c.safe && d === 'allow') d = 'ask';
    out = stricter(out, d);
  }
  return out;
}
