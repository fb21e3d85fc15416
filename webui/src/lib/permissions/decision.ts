// The decision for a shell script on one machine: what its commands' patterns get from the
// rules, and the deny rules matched against every program the script may start.
import { exactPattern, patternOfWords, patternsOf, type CommandPattern } from './commandPattern';
import { plainCommand, programName, runsOthers } from './programs';
import { budgetFor, OverBudget, UNBOUNDED, type ReadBudget } from './readBudget';
import { allowsCommand, parsePattern, ruling, stricter, type Decision, type MatchContext, type PermissionRules } from './rules';
import { readScript, type SimpleCommand } from './shellScript';
import type { ShellSyntax } from './shellSyntax';

const MAX_DEPTH = 3;

const unread = (c: SimpleCommand) => c.reasons.includes('syntax') || c.reasons.includes('too-long');
// Words after a program that a rule of several words may name ("rm -rf *").
const RULE_WORDS = 6;

interface Candidate {
  words: string[];
  // The command's own words, not a guess at what a program among them runs.
  own: boolean;
}

// What a word may hand a wrapper as the program to run: the word, the parts of an option's
// value ("--script-shell=pwn", "EXEC:pwn", "a,pwn") and what follows a bundled short option
// ("-Opwn").
function programsIn(word: string): string[] {
  const out = new Set([word, ...word.split(/[=:,]/)]);
  if (/^-[A-Za-z0-9]/.test(word)) for (let i = 2; i < word.length && i < 40; i++) out.add(word.slice(i));
  return [...out].map((w) => programName(w.replace(/^!/, ''))).filter(Boolean);
}

// A word that holds more than one word of shell: a script a program may be given as text.
const SCRIPT_TEXT = /[\s;&|()<>`$\\'"]/;

// The word lists deny and ask rules are matched against for one command: its unquoted words with
// the program's name alone (no path), and, unless the program is known to run none of its words,
// every tail of its words from each program a word may name, and every script its arguments
// hold (bash -c '…', git -c alias.x='!…', a here-document given to a shell).
function candidates(sx: ShellSyntax, c: SimpleCommand, depth: number, budget: ReadBudget, out: Candidate[]): void {
  const values = c.words.map((w) => w.value ?? w.text);
  const literal: string[] = [];
  for (const w of c.words) {
    if (w.value === null) break;
    literal.push(w.value);
  }
  const own = depth === 0;
  if (literal.length > 0) out.push({ words: [programName(literal[0]!), ...literal.slice(1)], own }, { words: c.words.map((w) => w.text), own });
  if (own && literal.length === values.length && (values.length === 0 || plainCommand(values))) {
    assignedCode(sx, c, depth, budget, out);
    return;
  }
  const inner = (text: string) => innerScript(sx, text, depth, budget, out);
  for (let i = literal.length === values.length ? 1 : 0; i < values.length; i++) {
    budget.check();
    const v = values[i]!;
    for (const p of programsIn(v)) out.push({ words: [p, ...values.slice(i + 1, i + 1 + RULE_WORDS)], own: false });
    if (SCRIPT_TEXT.test(v)) for (const s of new Set([v, v.slice(v.indexOf('=') + 1), v.slice(v.lastIndexOf('=') + 1)])) inner(s.replace(/^!/, ''));
  }
  for (const text of c.input ?? []) inner(text);
  assignedCode(sx, c, depth, budget, out);
}

// A variable's value is code wherever bash evaluates it later: in arithmetic ("a[$(pwn)]"), in a
// prompt (PS4), through eval.
function assignedCode(sx: ShellSyntax, c: SimpleCommand, depth: number, budget: ReadBudget, out: Candidate[]): void {
  for (const a of c.assigns) {
    const v = a.value ?? a.text;
    const value = v.slice(v.indexOf('=') + 1);
    const list = /^\(.*\)$/s.test(value) ? value.slice(1, -1) : value;
    if (SCRIPT_TEXT.test(list) || list.includes('[')) innerScript(sx, list, depth, budget, out);
  }
}

// The commands of a script held in a word; every word of it when it is no script the parser
// reads (an arithmetic subscript "a[$(pwn)]" is none).
function innerScript(sx: ShellSyntax, text: string, depth: number, budget: ReadBudget, out: Candidate[]): void {
  if (depth >= MAX_DEPTH) return;
  const commands = readScript(sx, text, budget);
  if (commands.some(unread)) out.push(...everyWord(text, budget, null));
  for (const cmd of commands) candidates(sx, cmd, depth + 1, budget, out);
}

// The word lists of a script bash and this reader may not read alike: every word at all, as a
// program with the words after it. Used when the script cannot be read (too long to read in
// time, or not accepted by the parser), so that a deny rule still finds a program it names.
function everyWord(script: string, budget: ReadBudget, names: ReadonlySet<string> | null): Candidate[] {
  const words = script.replace(/\\\n/g, '').replace(/["'\\]/g, '').split(/[\s;&|()<>`${}=:,]+/).filter(Boolean);
  const out: Candidate[] = [];
  for (let i = 0; i < words.length; i++) {
    const name = programName(words[i]!);
    if (names && !names.has(name)) continue;
    if ((i & 1023) === 0) budget.check();
    out.push({ words: [name, ...words.slice(i + 1, i + 1 + RULE_WORDS)], own: false });
  }
  return out;
}

// The programs deny and ask rules name (the first word of their commands), or null when one of
// them names any program.
function namedPrograms(rules: PermissionRules): Set<string> | null {
  const out = new Set<string>();
  for (const rule of [...rules.deny, ...rules.ask]) {
    const m = /^BASH\(cmd: (\S+)/.exec(parsePattern(rule).tool);
    if (!m) continue;
    if (m[1]!.includes('*')) return null;
    out.add(m[1]!);
  }
  return out;
}

// The strictest that deny and ask rules say of the programs a script may start. A command's own
// words meet every deny rule; otherwise only rules that name a program count (a catch-all "*" or
// "BASH" rule says nothing of what a program among the words may run).
function namedByStricterRules(list: readonly Candidate[], rules: PermissionRules, server: string, ctx: MatchContext, budget: ReadBudget): Decision {
  let out: Decision = 'allow';
  for (const { words, own } of list) {
    budget.check();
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

// The readings of a script that deny rules look through. Where a backslash ends a line, bash
// joins the lines, except in a comment or inside single quotes: both readings count.
function readings(sx: ShellSyntax, script: string, budget: ReadBudget): SimpleCommand[][] {
  const out = [readScript(sx, script, budget)];
  if (script.includes('\\\n')) out.push(readScript(sx, script.replace(/\\\n/g, ''), budget), readScript(sx, script.replace(/\\\n/g, '\n'), budget));
  return out;
}


function stricterRulesSay(sx: ShellSyntax, script: string, rules: PermissionRules, server: string, ctx: MatchContext, budget: ReadBudget, commands: SimpleCommand[][]): Decision {
  if (rules.deny.length === 0 && rules.ask.length === 0) return 'allow';
  const list: Candidate[] = [];
  const all = commands.flat();
  for (const c of all) candidates(sx, c, 0, budget, list);
  // Every word of the script may name the program that runs where: a shell reads what a pipe or
  // a here-document feeds it, a command word that expands is made of other words ("x=pwn; $x"),
  // and lines a backslash joins are joined by bash in some places and not in others.
  const fed = all.some((c) => (c.piped || (c.input?.length ?? 0) > 0) && !plainCommand(c.words.map((w) => w.value ?? w.text)));
  const expanded = all.some((c) => c.words.length > 0 && c.words[0]!.value === null);
  if (fed || expanded || script.includes('\\\n') || all.some(unread)) list.push(...everyWord(script, budget, namedPrograms(rules)));
  return namedByStricterRules(list, rules, server, ctx, budget);
}

export interface ScriptReading {
  decision: Decision;
  patterns: CommandPattern[];
}

// A script not read in time asks, with no pattern the user could keep; a deny rule that names a
// word of it still denies.
function overBudget(script: string, rules: PermissionRules, server: string, ctx: MatchContext, fallback?: Decision): ScriptReading {
  const patterns: CommandPattern[] = [{ text: script.trim(), pattern: 'BASH(cmd: *)', safe: false, reasons: ['too-long'], exact: false }];
  const named = namedByStricterRules(everyWord(script, UNBOUNDED, namedPrograms(rules)), rules, server, ctx, UNBOUNDED);
  const anyCommand = allowsCommand(rules, `${server}:BASH(cmd: *)`, false, ctx, fallback) === 'deny' ? 'deny' : 'ask';
  return { decision: stricter(named, anyCommand), patterns };
}

// The decision for running `script` on server `server`: deny when a deny rule names any command
// in it (wherever it hides), else the strictest of its commands' and of the ask rules that name a
// program it may start; a command that is not safe asks even where the rules would allow it.
// Reading the script has `budget` (a script that takes longer asks).
export function readAndDecide(sx: ShellSyntax, rules: PermissionRules, server: string, script: string, ctx: MatchContext = {}, fallback?: Decision, budget: ReadBudget = budgetFor(script)): ScriptReading {
  try {
    const commands = readings(sx, script, budget);
    const patterns = patternsOf(commands[0]!, script);
    let out = stricterRulesSay(sx, script, rules, server, ctx, budget, commands);
    if (out === 'deny') return { decision: out, patterns };
    for (const c of patterns) {
      let d = allowsCommand(rules, `${server}:${c.pattern}`, c.exact, ctx, fallback);
      if ((!c.safe || c.reasons.includes('repository-code')) && d === 'allow') d = 'ask';
      out = stricter(out, d);
    }
    return { decision: out, patterns };
  } catch (e) {
    if (!(e instanceof OverBudget) && !budget.exceeded) throw e;
    return overBudget(script, rules, server, ctx, fallback);
  }
}

// The patterns of a script for its approval, read within the same budget as a decision.
export function scriptPatterns(sx: ShellSyntax, script: string, budget: ReadBudget = budgetFor(script)): CommandPattern[] {
  try {
    return patternsOf(readScript(sx, script, budget), script);
  } catch (e) {
    if (!(e instanceof OverBudget) && !budget.exceeded) throw e;
    return [{ text: script.trim(), pattern: 'BASH(cmd: *)', safe: false, reasons: ['too-long'], exact: false }];
  }
}
