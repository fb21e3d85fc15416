// The terminal's command line: keys in, what to echo, and the line when Enter ends it. Arrow
// up and down walk the lines run before; other escape sequences are ignored.

export interface LineState {
  text: string;
  history: string[];
  // Position in the history while walking it (history.length: the line being typed).
  at: number;
}

export interface LineStep {
  state: LineState;
  echo: string;
  // The finished line (Enter), '' for a line given up (Ctrl+C), else null.
  submit: string | null;
}

const HISTORY_MAX = 200;
const erase = (n: number) => '\b \b'.repeat(n);

export function lineEdit(state: LineState, data: string): LineStep {
  const { at } = state;
  let { text, history } = state;
  let echo = '';
  const replace = (next: string) => {
    echo += erase(text.length) + next;
    text = next;
  };
  if (data === '\x1b[A' || data === '\x1b[B') {
    const pos = Math.min(history.length, Math.max(0, at + (data === '\x1b[A' ? -1 : 1)));
    if (pos !== at) replace(history[pos] ?? '');
    return { state: { text, history, at: pos }, echo, submit: null };
  }
  if (data.startsWith('\x1b')) return { state, echo: '', submit: null };
  for (const ch of data) {
    if (ch === '\r' || ch === '\n') {
      const line = text;
      if (line.trim() && history[history.length - 1] !== line) history = [...history, line].slice(-HISTORY_MAX);
      return { state: { text: '', history, at: history.length }, echo: `${echo}\r\n`, submit: line };
    }
    if (ch === '\x03') return { state: { text: '', history, at: history.length }, echo: `${echo}^C\r\n`, submit: '' };
    if (ch === '\x7f' || ch === '\b') {
      if (text) {
        text = text.slice(0, -1);
        echo += erase(1);
      }
      continue;
    }
    if (ch < ' ') continue;
    text += ch;
    echo += ch;
  }
  return { state: { text, history, at }, echo, submit: null };
}

// What runs for a typed line, in the terminal's folder (`quotedCwd`, already quoted for the
// shell). "cd" answers the folder it ended in, which becomes the terminal's.
export function commandFor(typed: string, quotedCwd: string | null): { command: string; changesFolder: boolean } {
  const line = typed.trim();
  const inFolder = quotedCwd ? `cd -- ${quotedCwd} && ` : '';
  const cd = /^cd(?:\s+(.*))?$/s.exec(line);
  if (cd) return { command: `${inFolder}cd ${cd[1]?.trim() || '~'} && pwd`, changesFolder: true };
  return { command: `${inFolder}${line}`, changesFolder: false };
}
