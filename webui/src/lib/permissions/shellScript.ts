// A shell script as the approval rules see it: its simple commands, each with its words (quotes
// kept) and the reasons its words alone do not tell what it runs. Anything this reader cannot
// vouch for is a reason: a command substitution anywhere (also inside double quotes, in an
// assignment or in an unquoted here-document), a command sent to the background with "&", a
// subshell or group, a redirection to or from a file, an unterminated quote.
export type UnsafeReason = 'substitution' | 'background' | 'subshell' | 'redirection' | 'syntax' | 'empty';

export interface SimpleCommand {
  text: string;
  words: string[];
  reasons: UnsafeReason[];
}

interface Building {
  start: number;
  end: number;
  words: string[];
  reasons: Set<UnsafeReason>;
}

interface HereDoc {
  delimiter: string;
  stripTabs: boolean;
  expands: boolean;
  owner: Building;
}

const BLANK = /[ \t]/;
const FD = /^\d+$/;

export function splitScript(script: string): SimpleCommand[] {
  const s = script;
  // Kept as they are built: a here-document's body, read after its command ended, can still
  // mark it.
  const built: Building[] = [];
  const pending: HereDoc[] = [];
  let cmd: Building = { start: 0, end: 0, words: [], reasons: new Set() };
  let word: string | null = null;
  let i = 0;

  const endWord = () => {
    if (word !== null) cmd.words.push(word);
    word = null;
  };
  const endCommand = (at: number) => {
    endWord();
    cmd.end = at;
    if (cmd.words.length > 0 || cmd.reasons.size > 0) built.push(cmd);
    cmd = { start: at, end: at, words: [], reasons: new Set() };
  };
  const add = (text: string) => {
    word = (word ?? '') + text;
  };

  // A "$(...)" (or "$((...))") from `at`, balanced, quotes inside honoured: its end index.
  const skipParens = (at: number): number => {
    let depth = 0;
    let j = at;
    while (j < s.length) {
      const c = s[j]!;
      if (c === '\\') j += 2;
      else if (c === "'") j = closeSingle(j) + 1;
      else if (c === '"') j = closeDouble(j).end + 1;
      else {
        if (c === '(') depth++;
        else if (c === ')' && --depth === 0) return j + 1;
        j++;
      }
    }
    cmd.reasons.add('syntax');
    return s.length;
  };
  const closeSingle = (at: number): number => {
    const j = s.indexOf("'", at + 1);
    if (j < 0) {
      cmd.reasons.add('syntax');
      return s.length - 1;
    }
    return j;
  };
  // A double-quoted string from `at`: its closing quote, and whether it substitutes.
  const closeDouble = (at: number): { end: number; substitutes: boolean } => {
    let substitutes = false;
    let j = at + 1;
    while (j < s.length) {
      const c = s[j]!;
      if (c === '\\') j += 2;
      else if (c === '"') return { end: j, substitutes };
      else if (c === '`' || (c === '$' && s[j + 1] === '(')) {
        substitutes = true;
        j = c === '`' ? closeBacktick(j) + 1 : skipParens(j + 1);
      } else j++;
    }
    cmd.reasons.add('syntax');
    return { end: s.length - 1, substitutes };
  };
  const closeBacktick = (at: number): number => {
    let j = at + 1;
    while (j < s.length && s[j] !== '`') j += s[j] === '\\' ? 2 : 1;
    if (j >= s.length) cmd.reasons.add('syntax');
    return Math.min(j, s.length - 1);
  };
  // One word from `at` (after blanks), for a redirection's target or a here-document's
  // delimiter: its text, whether any of it was quoted, where it ends.
  const readWord = (at: number): { text: string; quoted: boolean; end: number; substitutes: boolean } => {
    let j = at;
    while (j < s.length && BLANK.test(s[j]!)) j++;
    let text = '';
    let quoted = false;
    let substitutes = false;
    while (j < s.length && !/[\s;&|<>()]/.test(s[j]!)) {
      const c = s[j]!;
      if (c === "'") {
        const e = closeSingle(j);
        text += s.slice(j + 1, e);
        quoted = true;
        j = e + 1;
      } else if (c === '"') {
        const d = closeDouble(j);
        text += s.slice(j + 1, d.end);
        substitutes ||= d.substitutes;
        quoted = true;
        j = d.end + 1;
      } else if (c === '\\') {
        text += s[j + 1] ?? '';
        quoted = true;
        j += 2;
      } else if (c === '`' || (c === '$' && s[j + 1] === '(')) {
        substitutes = true;
        const e = c === '`' ? closeBacktick(j) + 1 : skipParens(j + 1);
        text += s.slice(j, e);
        j = e;
      } else {
        text += c;
        j++;
      }
    }
    return { text, quoted, end: j, substitutes };
  };
  // The bodies of the here-documents opened on the line that ends at `at` (a newline): skipped
  // up to each terminator line. An unquoted delimiter lets the body substitute.
  const skipHereDocs = (at: number): number => {
    let j = at + 1;
    for (const doc of pending.splice(0)) {
      for (;;) {
        if (j >= s.length) break;
        const nl = s.indexOf('\n', j);
        const lineEnd = nl < 0 ? s.length : nl;
        const line = s.slice(j, lineEnd);
        j = lineEnd + 1;
        if ((doc.stripTabs ? line.replace(/^\t+/, '') : line) === doc.delimiter) break;
        if (doc.expands && /\$\(|`/.test(line)) doc.owner.reasons.add('substitution');
      }
    }
    return j;
  };

  while (i < s.length) {
    const c = s[i]!;
    const next = s[i + 1];
    if (c === '\\' && next === '\n') {
      endWord();
      i += 2;
    } else if (c === '\\') {
      add(s.slice(i, i + 2));
      i += 2;
    } else if (c === "'") {
      const e = closeSingle(i);
      add(s.slice(i, e + 1));
      i = e + 1;
    } else if (c === '"') {
      const d = closeDouble(i);
      if (d.substitutes) cmd.reasons.add('substitution');
      add(s.slice(i, d.end + 1));
      i = d.end + 1;
    } else if (c === '`' || (c === '$' && next === '(')) {
      cmd.reasons.add('substitution');
      const e = c === '`' ? closeBacktick(i) + 1 : skipParens(i + 1);
      add(s.slice(i, e));
      i = e;
    } else if ((c === '<' || c === '>') && next === '(') {
      // Process substitution.
      cmd.reasons.add('substitution');
      const e = skipParens(i + 1);
      add(s.slice(i, e));
      i = e;
    } else if (c === '#' && word === null) {
      while (i < s.length && s[i] !== '\n') i++;
    } else if (c === '\n') {
      endCommand(i);
      i = pending.length ? skipHereDocs(i) : i + 1;
      cmd.start = i;
    } else if (BLANK.test(c) || c === '\r') {
      endWord();
      i++;
    } else if (c === ';' || (c === '|' && next !== '|')) {
      endCommand(i);
      i += c === '|' && next === '&' ? 2 : 1;
      cmd.start = i;
    } else if ((c === '&' && next === '&') || (c === '|' && next === '|')) {
      endCommand(i);
      i += 2;
      cmd.start = i;
    } else if (c === '&' && next !== '>') {
      cmd.reasons.add('background');
      endCommand(i);
      i++;
      cmd.start = i;
    } else if (c === '<' || c === '>' || c === '&') {
      i = redirection(i);
    } else if (c === '(' || c === ')') {
      cmd.reasons.add('subshell');
      add(c);
      i++;
    } else {
      add(c);
      i++;
    }
  }
  endCommand(s.length);
  return built.map((b) => ({ text: s.slice(b.start, b.end).trim(), words: b.words, reasons: [...b.reasons] }));

  // A redirection at `at` ("<", ">", "&>" with what follows), taken out of the command's words.
  // Duplicating a descriptor and writing to /dev/null change no file; anything else may.
  function redirection(at: number): number {
    if (word !== null && FD.test(word)) word = null;
    else endWord();
    const op = /^(<<<|<<-|<<|<>|<&|>>|>&|>\||&>>|&>|<|>)/.exec(s.slice(at))![1]!;
    let j = at + op.length;
    if (op === '<<' || op === '<<-') {
      const w = readWord(j);
      if (!w.text) cmd.reasons.add('syntax');
      pending.push({ delimiter: w.text, stripTabs: op === '<<-', expands: !w.quoted, owner: cmd });
      return w.end;
    }
    if (op === '<&' || op === '>&') {
      const m = /^[ \t]*(\d+|-)(?=$|[\s;&|)])/.exec(s.slice(j));
      if (m) return j + m[0].length;
    }
    const target = readWord(j);
    j = target.end;
    if (target.substitutes) cmd.reasons.add('substitution');
    if (op === '<<<' || target.text !== '/dev/null' || target.quoted) cmd.reasons.add('redirection');
    return j;
  }
}
