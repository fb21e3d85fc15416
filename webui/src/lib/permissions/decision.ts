// The decision for a shell script on one machine: what its commands' patterns get from the
// rules, and the deny rules matched against every program the script may start.
import { exactPattern, patternOfWords, patternsOf } from './commandPattern';
import { programName, runsOthers } from './programs';
import { allowsCommand, decide, stricter, type Decision, type MatchContext, type PermissionRules } from './rules';
import { readScript, type SimpleCommand } from './shellScript';
import type { ShellSyntax } from './shellSyntax';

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
    let d = allowsCommand(rules, `${server}:${c.pattern}`, c.exact, ctx, fallback);
    if (!c.safe && d === 'allow') d = 'ask';
    out = stricter(out, d);
  }
  return out;
}

