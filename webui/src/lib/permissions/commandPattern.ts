// Shell commands generalised into approval patterns: "git commit -m 'x'" becomes
// "BASH(cmd: git commit *)", so that one approval covers the same kind of command next time.
//
// A command whose words do not tell what it runs (see shellScript.ts), or whose words are all
// assignments, is marked unsafe: it is still given the pattern its words derive, so that deny
// and ask rules apply to it, but no allow rule lets it through and its pattern is never offered
// as a rule to add.
import { splitScript, type UnsafeReason } from './shellScript';

export interface CommandPattern {
  // The command as written (assignments, redirections and all).
  text: string;
  pattern: string;
  safe: boolean;
  reasons: UnsafeReason[];
}

const ASSIGNMENT = /^[A-Za-z_][A-Za-z0-9_]*=/;
const HELP = new Set(['--help', '-h', '--version', '-V', '-v']);
const UUID_START = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;
const URL = /^(https?:)\/\/([^/?#\s]+)/i;

// A word that names one instance rather than a kind of command: numbers, hashes, ids, URLs.
export function generalizeWord(word: string): string {
  if (/^\d+$/.test(word)) return '*';
  if (/^[0-9a-f]{4,}$/i.test(word) && /\d/.test(word)) return '*';
  if (UUID_START.test(word)) return '*';
  const url = URL.exec(word);
  if (url) return `${url[1]!.toLowerCase()}//${url[2]}/*`;
  return word;
}

// The kept words of a command (assignments dropped) and how many of them the pattern keeps.
export function patternOfWords(words: readonly string[], length?: number): string {
  if (words.length === 0) return 'BASH(cmd: *)';
  const taken = [words[0]!];
  let flagLength: number | null = null;
  let help = false;
  for (const w of words.slice(1)) {
    if (flagLength === null && HELP.has(w)) {
      taken.push(w);
      help = true;
      break;
    }
    if (w.startsWith('-')) {
      flagLength ??= Math.min(3, taken.length);
      taken.push(w);
      continue;
    }
    const g = generalizeWord(w);
    taken.push(g);
    if (g !== w) break;
  }
  const wanted = length ?? (help ? taken.length : (flagLength ?? Math.min(3, taken.length)));
  const kept = taken.slice(0, Math.max(1, Math.min(wanted, taken.length)));
  return kept[kept.length - 1] === '*' ? `BASH(cmd: ${kept.join(' ')})` : `BASH(cmd: ${kept.join(' ')} *)`;
}

export function commandPatterns(script: string): CommandPattern[] {
  const commands = splitScript(script);
  const out = commands.map(({ text, words, reasons }): CommandPattern => {
    const why = new Set(reasons);
    let k = 0;
    while (k < words.length && ASSIGNMENT.test(words[k]!)) k++;
    const rest = words.slice(k);
    if (rest.length === 0) why.add('empty');
    if (rest.some((w) => w === '{' || w === '}')) why.add('subshell');
    return { text, pattern: patternOfWords(rest), safe: why.size === 0, reasons: [...why] };
  });
  // A script with something in it but no command this reader found is not "nothing to run".
  if (out.length === 0 && script.trim() !== '') {
    return [{ text: script.trim(), pattern: 'BASH(cmd: *)', safe: false, reasons: ['empty'] }];
  }
  return out;
}
