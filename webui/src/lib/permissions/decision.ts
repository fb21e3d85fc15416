// The decision for a shell script on one machine: what its commands' patterns get from the
// rules, and the deny rules matched against every program the script may start.
import { exactPattern, patternOfWords, patternsOf } from './commandPattern';
import { programName, runsOthers } from './programs';
import { allowsCommand, ruling, stricter, type Decision, type MatchContext, type PermissionRules } from './rules';
import { readScript, type SimpleCommand } from './shellScript';
import type { ShellSyntax } from './shellSyntax';

const MAX_DEPTH = 3;

interface Candidate {
  words: string[];
  // The command's own words, not a guess at what a program among them runs.
  own: boolean;
}

// The word lists deny and ask rules are matched against for one command: its unquoted words with
// the program's name alone (no path), and for a program that runs others every tail of its words
// and every script its arguments hold (bash -c '…', git -c alias.x='!…', find -exec …).
function candidates(sx: ShellSyntax, c: SimpleCommand, depth: number, out: Candidate[]): void {
  const literal: string[] = [];
  for (const w of c.words) {
    if (w.value === null) break;
    literal.push(w.value);
  }
  if (literal.length === 0) return;
  literal[0] = programName(literal[0]!);
  const own = depth === 0;
  out.push({ words: literal, own }, { words: c.words.map((w) => w.text), own });
  if (own && !runsOthers(literal)) return;
  for (let i = 1; i < literal.length; i++) {
    out.push({ words: [programName(literal[i]!), ...literal.slice(i + 1)], own: false });
    if (depth >= MAX_DEPTH) continue;
    const v = literal[i]!;
    const scripts = new Set([v, v.slice(v.indexOf('=') + 1), v.slice(v.lastIndexOf('=') + 1)].map((s) => s.replace(/^!/, '')));
    for (const s of scripts) for (const inner of readScript(sx, s)) candidates(sx, inner, depth + 1, out);
  }
}

// The strictest that deny and ask rules say of the programs a script may start. A command's own
// words meet every deny rule; otherwise only rules that name a program count (a catch-all "*" or
// "BASH" rule says nothing of what a program among the words may run).
function namedByStricterRules(sx: ShellSyntax, commands: readonly SimpleCommand[], rules: PermissionRules, server: string, ctx: MatchContext): Decision {
  if (rules.deny.length === 0 && rules.ask.length === 0) return 'allow';
  const list: Candidate[] = [];
  for (const c of commands) candidates(sx, c, 0, list);
  let out: Decision = 'allow';
  for (const { words, own } of list) {
    // Patterns as the generaliser would form them for these words, and their exact text.
    for (const p of runsOthers(words) ? [exactPattern(words)] : [patternOfWords(words), exactPattern(words)]) {
      const r = ruling(rules, `${server}:${p}`, ctx);
      if (r.tool === null || r.decision === 'allow') continue;
      if ((own && r.decision === 'deny') || r.tool >= 1) out = stricter(out, r.decision);
      if (out === 'deny') return out;
    }
  }
  return out;
}

// The decision for running `script` on server `server`: deny when a deny rule names any command
// in it (wherever it hides), else the strictest of its commands' and of the ask rules that name a
// program it may start; a command that is not safe asks even where the rules would allow it.
export function decideScript(sx: ShellSyntax, rules: PermissionRules, server: string, script: string, ctx: MatchContext = {}, fallback?: Decision): Decision {
  const commands = readScript(sx, script);
  let out = namedByStricterRules(sx, commands, rules, server, ctx);
  if (out === 'deny') return out;
  for (const c of patternsOf(commands, script)) {
    let d = allowsCommand(rules, `${server}:${c.pattern}`, c.exact, ctx, fallback);
    if (!c.safe && d === 'allow') d = 'ask';
    out = stricter(out, d);
  }
  return out;
}

