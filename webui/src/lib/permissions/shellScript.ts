// A shell script as the approval rules see it, read by a real bash parser: its simple commands,
// each with its words as written and the values bash passes for them, and the reasons its words
// alone do not tell what runs. Only a plain list of simple commands (joined by ";", newlines,
// "&&", "||", "|", "|&") of literal words, assignments of literals to variables that change
// nothing that runs, and redirections that touch no file is vouched for; anything else the parser
// reports (an expansion, a substitution, a compound command, a function, a background job, an
// unknown variable) is a reason. Commands found inside such constructs are listed too, marked
// nested, so that deny rules still see them.
import { OverBudget, UNBOUNDED, type ReadBudget } from './readBudget';
import type { ShellSyntax, ShNode } from './shellSyntax';

export type UnsafeReason =
  | 'substitution'
  | 'expansion'
  | 'assignment'
  | 'background'
  | 'subshell'
  | 'compound'
  | 'redirection'
  | 'url'
  | 'syntax'
  | 'continuation'
  | 'repository-code'
  | 'too-long'
  | 'empty';

export interface ShellWord {
  text: string;
  // What bash passes for the word, or null when it would expand it into something else.
  value: string | null;
}

export interface SimpleCommand {
  text: string;
  assigns: ShellWord[];
  words: ShellWord[];
  reasons: UnsafeReason[];
  nested: boolean;
  // Text the command reads as its input from here-documents and here-strings, and whether an
  // earlier stage of a pipeline writes its input: a shell reads either as a script.
  input?: string[];
  piped?: boolean;
}

// Past this length the parser alone may take longer than a decision may (readBudget.ts): such a
// script is not parsed at all.
export const MAX_SCRIPT = 16_384;
// Bash reads a carriage return or another control character as part of a word where other
// readers see a blank: such a script is not read at all.
const CONTROL = /[\x00-\x08\x0b-\x1f\x7f]/;
const GLOB = /[*?[]/;
const BRACE = /\{[^{}]*(,|\.\.)[^{}]*\}/;
// History expansion, should the script reach an interactive shell.
const HISTORY = /!(?![\s=(]|$)/;

// Variables that only carry data for the programs that read them. Every other assignment may
// change what runs (PATH, LD_PRELOAD, BASH_ENV, GIT_SSH_COMMAND, NODE_OPTIONS, HOME, ...) and asks.
const DATA_VARIABLES = new Set([
  'CI',
  'NODE_ENV',
  'RAILS_ENV',
  'RACK_ENV',
  'APP_ENV',
  'FLASK_ENV',
  'DEBUG',
  'VERBOSE',
  'LOG_LEVEL',
  'RUST_LOG',
  'RUST_BACKTRACE',
  'NO_COLOR',
  'FORCE_COLOR',
  'CLICOLOR',
  'CLICOLOR_FORCE',
  'COLUMNS',
  'LINES',
  'TZ',
  'PORT',
  'PYTHONUNBUFFERED',
  'PYTHONDONTWRITEBYTECODE',
  'DEBIAN_FRONTEND',
  'GIT_TERMINAL_PROMPT',
  'NODE_NO_WARNINGS',
  'HUSKY',
  'CARGO_TERM_COLOR',
]);
// Names whose value is a locale or terminal name: data only while it names no file.
const NAME_VARIABLES = /^(LANG|LANGUAGE|LC_[A-Z]+|TERM)$/;
// A pager or editor that does nothing.
const PAGER_VARIABLES = new Set(['PAGER', 'GIT_PAGER', 'MANPAGER', 'SYSTEMD_PAGER', 'EDITOR', 'VISUAL', 'GIT_EDITOR', 'GIT_SEQUENCE_EDITOR']);
const NO_OP_PROGRAMS = new Set(['', 'cat', 'true', ':']);

export function dataAssignment(name: string, value: string | null): boolean {
  if (value === null) return false;
  if (DATA_VARIABLES.has(name)) return true;
  if (NAME_VARIABLES.test(name)) return /^[A-Za-z0-9_.@-]*$/.test(value);
  return PAGER_VARIABLES.has(name) && NO_OP_PROGRAMS.has(value);
}

interface WordRead extends ShellWord {
  // The unquoted characters, quoted ones as "Q" and escaped ones as "E": where bash expands.
  shape: string;
  reason: UnsafeReason | null;
}

// Reads `script` as bash would run it; throws OverBudget when `budget` runs out first.
export function readScript(sx: ShellSyntax, script: string, budget: ReadBudget = UNBOUNDED): SimpleCommand[] {
  const failed = (why: UnsafeReason = 'syntax'): SimpleCommand[] => [{ text: script.trim(), assigns: [], words: [], reasons: [why], nested: false }];
  if (script.length > MAX_SCRIPT) return failed('too-long');
  if (CONTROL.test(script)) return failed();
  budget.check();
  try {
    const file = sx.parse(script);
    budget.check();
    return file ? readTree(sx, script, file, budget) : failed();
  } catch {
    // The parser may wrap what the budget threw, or run out of stack on deep nesting.
    if (budget.exceeded) throw new OverBudget();
    return failed();
  }
}

function readTree(sx: ShellSyntax, script: string, file: ShNode, budget: ReadBudget): SimpleCommand[] {
  const bytes = new TextEncoder().encode(script);
  const decoder = new TextDecoder();
  // Positions are byte offsets into the UTF-8 text.
  const source = (from: number, to: number) => decoder.decode(bytes.subarray(from, to));
  const nodeText = (n: ShNode) => source(n.Pos().Offset(), n.End().Offset());
  const out: SimpleCommand[] = [];

  const readWord = (word: ShNode): WordRead => {
    budget.check();
    let value = '';
    let shape = '';
    let reason: UnsafeReason | null = null;
    const expands = (why: UnsafeReason) => {
      if (reason !== 'substitution') reason = why;
    };
    for (const part of word.Parts as ShNode[]) {
      const kind = sx.type(part);
      if (kind === 'Lit') {
        const raw = part.Value as string;
        for (let i = 0; i < raw.length; i++) {
          const c = raw[i]!;
          if (c === '\\' && i + 1 < raw.length) {
            i++;
            if (raw[i] !== '\n') {
              value += raw[i];
              shape += 'E';
            }
          } else {
            value += c;
            shape += c;
          }
        }
      } else if (kind === 'SglQuoted' && !part.Dollar) {
        const v = part.Value as string;
        value += v;
        shape += 'Q'.repeat(v.length);
      } else if (kind === 'DblQuoted' && !part.Dollar) {
        for (const inner of part.Parts as ShNode[]) {
          if (sx.type(inner) !== 'Lit') {
            expands(hasCommand(inner) ? 'substitution' : 'expansion');
            continue;
          }
          const raw = inner.Value as string;
          if (HISTORY.test(raw.replace(/!"/g, ''))) expands('expansion');
          const v = raw.replace(/\\([$`"\\\n])/g, (_m, ch: string) => (ch === '\n' ? '' : ch));
          value += v;
          shape += 'Q'.repeat(v.length);
        }
      } else {
        expands(hasCommand(part) ? 'substitution' : 'expansion');
      }
    }
    if (BRACE.test(shape) || HISTORY.test(shape)) expands('expansion');
    return { text: nodeText(word), value: reason ? null : value, shape, reason };
  };

  const hasCommand = (node: ShNode): boolean => {
    let found = false;
    sx.walk(node, (n) => {
      const t = sx.type(n);
      if (t === 'CmdSubst' || t === 'ProcSubst') found = true;
    });
    return found;
  };

  // Every command under `node`, for the deny rules only.
  const nestedIn = (node: ShNode, why: UnsafeReason, piped = false) => {
    sx.walk(node, (n) => {
      if (sx.type(n) === 'CallExpr') out.push({ ...callOf(n, n), reasons: [why], nested: true, piped });
    });
  };

  const readAssign = (a: ShNode, reasons: Set<UnsafeReason>): ShellWord => {
    const name = a.Name ? ((a.Name as ShNode).Value as string) : '';
    const w = a.Value ? readWord(a.Value as ShNode) : { text: '', value: '', shape: '', reason: null };
    if (w.reason) reasons.add(w.reason);
    if (a.Index || a.Array || a.Append || !name || !dataAssignment(name, w.value)) reasons.add('assignment');
    return { text: nodeText(a), value: w.value === null ? null : `${name}=${w.value}` };
  };

  const callOf = (call: ShNode, span: ShNode): Omit<SimpleCommand, 'nested'> => {
    const reasons = new Set<UnsafeReason>();
    const assigns = ((call.Assigns as ShNode[]) ?? []).map((a) => readAssign(a, reasons));
    const words = ((call.Args as ShNode[]) ?? []).map((arg, i): ShellWord => {
      const w = readWord(arg);
      if (w.reason) reasons.add(w.reason);
      const glob = GLOB.test(w.shape);
      const tilde = w.shape.startsWith('~');
      if (i === 0) {
        if ((glob && w.value !== '[') || tilde) reasons.add('expansion');
      } else {
        // A pattern may match any file name: one that starts the word could be an option.
        if (glob && (GLOB.test(w.shape[0] ?? '') || w.shape.startsWith('-'))) reasons.add('expansion');
        if (tilde && w.value !== '~' && !w.value?.startsWith('~/')) reasons.add('expansion');
      }
      return { text: w.text, value: w.value };
    });
    return { text: nodeText(span), assigns, words, reasons: [...reasons] };
  };

  const redirectionReason = (r: ShNode): UnsafeReason | null => {
    const ops = sx.redirOps;
    const op = r.Op as number;
    const fd = r.N ? ((r.N as ShNode).Value as string) : '';
    if (!/^\d*$/.test(fd)) return 'redirection';
    if (op === ops['<<'] || op === ops['<<-']) {
      const body = r.Hdoc as ShNode | null;
      const parts = body ? (body.Parts as ShNode[]) : [];
      if (parts.some((p) => sx.type(p) !== 'Lit')) return body && hasCommand(body) ? 'substitution' : 'expansion';
      return readWord(r.Word as ShNode).reason;
    }
    const target = readWord(r.Word as ShNode);
    if (target.reason) return target.reason;
    if (op === ops['<&'] || op === ops['>&']) return /^(\d+|-)$/.test(target.value ?? '') ? null : target.value === '/dev/null' ? null : 'redirection';
    if (op === ops['<<<']) return 'redirection';
    const known = [ops['<'], ops['>'], ops['>>'], ops['<>'], ops['>|'], ops['&>'], ops['&>>']].includes(op);
    return known && target.value === '/dev/null' ? null : 'redirection';
  };

  const inputOf = (r: ShNode): string | null => {
    const op = r.Op as number;
    if (op === sx.redirOps['<<'] || op === sx.redirOps['<<-']) return r.Hdoc ? nodeText(r.Hdoc as ShNode) : '';
    if (op === sx.redirOps['<<<']) return readWord(r.Word as ShNode).value ?? nodeText(r.Word as ShNode);
    return null;
  };

  const readStmt = (stmt: ShNode, inherited: UnsafeReason[], piped: boolean) => {
    budget.check();
    const reasons = new Set(inherited);
    const input: string[] = [];
    if (stmt.Background || stmt.Coprocess) reasons.add('background');
    for (const r of (stmt.Redirs as ShNode[]) ?? []) {
      const why = redirectionReason(r);
      if (why) reasons.add(why);
      const text = inputOf(r);
      if (text !== null) input.push(text);
      nestedIn(r, 'substitution', piped);
    }
    const cmd = stmt.Cmd as ShNode | null;
    // A statement of redirections alone still opens (and may create) their files and runs what
    // their words substitute.
    if (!cmd) {
      out.push({ text: nodeText(stmt), assigns: [], words: [], reasons: [...reasons], nested: false });
      return;
    }
    const kind = sx.type(cmd);
    const ops = sx.binaryOps;
    if (kind === 'BinaryCmd' && [ops.and, ops.or, ops.pipe, ops.pipeAll].includes(cmd.Op as number)) {
      // Long chains nest deeply: walked with a stack of their own, in the order they run.
      const pipe = cmd.Op === ops.pipe || cmd.Op === ops.pipeAll;
      pending.push([cmd.Y as ShNode, [...reasons], piped || pipe], [cmd.X as ShNode, [...reasons], piped]);
      return;
    }
    if (kind === 'CallExpr') {
      const c = callOf(cmd, cmd);
      // The command as written: its words and its redirections, without "!" or a separator.
      const parts = [cmd, ...((stmt.Redirs as ShNode[]) ?? [])];
      c.text = source(Math.min(...parts.map((p) => p.Pos().Offset())), Math.max(...parts.map((p) => p.End().Offset())));
      // A command substitution in a word or an assignment still runs: list what it runs.
      for (const a of [...((cmd.Assigns as ShNode[]) ?? []), ...((cmd.Args as ShNode[]) ?? [])]) nestedIn(a, 'substitution', piped);
      out.push({ ...c, reasons: [...new Set([...c.reasons, ...reasons])], nested: false, input, piped });
      return;
    }
    if (kind === 'DeclClause') {
      const variant = (cmd.Variant as ShNode).Value as string;
      const own = new Set(reasons);
      if (!['export', 'declare', 'typeset', 'local', 'readonly'].includes(variant)) own.add('assignment');
      const assigns = ((cmd.Args as ShNode[]) ?? []).map((a) => {
        if (a.Naked && !a.Name) own.add('assignment');
        if (a.Naked && a.Name) {
          if (!dataAssignment((a.Name as ShNode).Value as string, '')) own.add('assignment');
          return { text: nodeText(a), value: nodeText(a) };
        }
        return readAssign(a, own);
      });
      nestedIn(cmd, 'substitution', piped);
      out.push({ text: nodeText(stmt), assigns, words: [], reasons: [...own], nested: false });
      return;
    }
    // Anything else runs what its parts say: it asks, and its commands meet the deny rules.
    reasons.add(kind === 'Subshell' || kind === 'Block' ? 'subshell' : 'compound');
    out.push({ text: nodeText(stmt), assigns: [], words: [], reasons: [...reasons], nested: false });
    nestedIn(cmd, 'compound', piped || input.length > 0);
  };

  const pending: [ShNode, UnsafeReason[], boolean][] = [];
  for (const stmt of [...(file.Stmts as ShNode[])].reverse()) pending.push([stmt, [], false]);
  while (pending.length > 0) {
    const [stmt, inherited, piped] = pending.pop()!;
    readStmt(stmt, inherited, piped);
  }
  if (continuedOutsideQuotes(sx, file, bytes)) {
    if (!out.some((c) => !c.nested)) out.push({ text: script.trim(), assigns: [], words: [], reasons: [], nested: false });
    for (const c of out) if (!c.nested && !c.reasons.includes('continuation')) c.reasons.push('continuation');
  }
  return out;
}

// Whether a backslash ends a line anywhere but inside single quotes. Bash and this parser part
// ways over some of those (in a comment, a here-document's delimiter, an operator split in two),
// so no such script is vouched for.
function continuedOutsideQuotes(sx: ShellSyntax, file: ShNode, bytes: Uint8Array): boolean {
  const at: number[] = [];
  for (let i = bytes.indexOf(0x5c); i >= 0 && i + 1 < bytes.length; i = bytes.indexOf(0x5c, i + 1)) if (bytes[i + 1] === 0x0a) at.push(i);
  if (at.length === 0) return false;
  const quoted: [number, number][] = [];
  sx.walk(file, (n) => {
    if (sx.type(n) === 'SglQuoted' && !n.Dollar) quoted.push([n.Pos().Offset(), n.End().Offset()]);
  });
  return at.some((i) => !quoted.some(([from, to]) => from < i && i < to));
}
