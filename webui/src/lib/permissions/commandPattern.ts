// Shell commands generalised into approval patterns: "git commit -m 'x'" becomes
// "BASH(cmd: git commit *)", so that one approval covers the same kind of command next time.
//
// A command whose words do not tell what it runs (see shellScript.ts) is marked unsafe: it is
// still given the pattern its words derive, so that deny and ask rules apply to it, but no allow
// rule lets it through and its pattern is never offered as a rule to add. A program that runs
// other programs (see programs.ts) gets its exact words as its pattern, and curl one pattern per
// address it is given.
import { folderCodeNote, programName, readsOnly, runsOthers } from './programs';
import type { SimpleCommand, UnsafeReason } from './shellScript';

export interface CommandPattern {
  // The command as written (assignments, redirections and all).
  text: string;
  pattern: string;
  safe: boolean;
  reasons: UnsafeReason[];
  // Only a rule for this very pattern allows it, never one for a prefix of it.
  exact: boolean;
  // What the approval should say of code the command runs from the folder's files.
  note?: string;
}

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

export const exactPattern = (words: readonly string[]): string => `BASH(cmd: ${words.join(' ')})`;

// curl's options that take a value, and those whose value is an address to check as well.
const CURL_SHORT_VALUE = new Set('AbcCdDeEFHmoPQrtTuUwXyYz');
const CURL_SHORT_FLAG = new Set('sSLfiIvkgGOJNRlaBjnpq0123456#');
const CURL_SHORT_URL = new Set('x');
const CURL_LONG_VALUE = new Set(
  (
    'data data-ascii data-binary data-raw data-urlencode json header request output user user-agent referer form form-string ' +
    'upload-file cookie cookie-jar max-time connect-timeout write-out range continue-at cert cacert key retry retry-delay ' +
    'retry-max-time dump-header limit-rate max-redirs proto proto-redir quote output-dir max-filesize oauth2-bearer url-query ' +
    'speed-limit speed-time keepalive-time expect100-timeout cert-type key-type pass ciphers interface local-port'
  ).split(' '),
);
const CURL_LONG_FLAG = new Set(
  (
    'silent show-error location location-trusted fail fail-with-body include head verbose insecure compressed globoff get ' +
    'progress-bar no-progress-meter http1.0 http1.1 http2 http2-prior-knowledge http3 ipv4 ipv6 remote-name remote-name-all ' +
    'remote-header-name create-dirs raw no-buffer no-keepalive no-sessionid list-only append ssl ssl-reqd tlsv1 tlsv1.2 ' +
    'tlsv1.3 retry-connrefused retry-all-errors parallel fail-early styled-output no-styled-output disable path-as-is ' +
    'post301 post302 post303 tcp-nodelay tcp-fastopen compressed-ssh junk-session-cookies ignore-content-length'
  ).split(' '),
);
const CURL_LONG_URL = new Set(['url', 'proxy', 'preproxy', 'doh-url']);
// An address curl reaches as written: http(s), a plain host, no user part, no curl globbing.
const PLAIN_URL = /^https?:\/\/[A-Za-z0-9.-]+(:\d+)?([/?#][^\s{}[\]\\]*)?$/i;

// The addresses a curl command reaches, or null when its words do not say (an option this reader
// does not know, a config file, an address that is not a plain http(s) one).
function curlUrls(args: readonly string[]): string[] | null {
  const urls: string[] = [];
  for (let i = 0; i < args.length; i++) {
    const a = args[i]!;
    if (a.startsWith('--') && a.length > 2) {
      const [name, inline] = a.slice(2).split(/=(.*)/s) as [string, string | undefined];
      if (CURL_LONG_FLAG.has(name) || CURL_LONG_FLAG.has(name.replace(/^no-/, ''))) continue;
      const value = inline ?? args[++i];
      if (value === undefined) return null;
      if (CURL_LONG_URL.has(name)) urls.push(value);
      else if (!CURL_LONG_VALUE.has(name)) return null;
    } else if (a.startsWith('-') && a.length > 1) {
      for (let j = 1; j < a.length; j++) {
        const c = a[j]!;
        if (CURL_SHORT_FLAG.has(c)) continue;
        if (!CURL_SHORT_VALUE.has(c) && !CURL_SHORT_URL.has(c)) return null;
        const value = j + 1 < a.length ? a.slice(j + 1) : args[++i];
        if (value === undefined) return null;
        if (CURL_SHORT_URL.has(c)) urls.push(value);
        break;
      }
    } else urls.push(a);
  }
  return urls.every((u) => PLAIN_URL.test(u)) ? urls : null;
}

export function patternsOf(commands: readonly SimpleCommand[], script: string): CommandPattern[] {
  const out: CommandPattern[] = [];
  // Whether an earlier command may have written files (a hook, a package's scripts) that a later
  // one runs.
  let wrote = false;
  for (const c of commands) {
    if (c.nested || (c.words.length === 0 && c.reasons.length === 0)) continue;
    const reasons = new Set(c.reasons);
    const texts = c.words.map((w) => w.text);
    const values = c.words.map((w) => w.value ?? w.text);
    // Code an earlier step may have written asks this time, yet the pattern may still be kept.
    const note = folderCodeNote(values) ?? undefined;
    if (note && wrote) reasons.add('repository-code');
    if (c.reasons.length > 0 || !readsOnly(values)) wrote = true;
    const emit = (pattern: string, exact: boolean) =>
      out.push({ text: c.text, pattern, safe: [...reasons].every((r) => r === 'repository-code'), reasons: [...reasons], exact, ...(note ? { note } : {}) });
    if (texts.length === 0) {
      emit('BASH(cmd: *)', false);
      continue;
    }
    if (runsOthers(values)) {
      emit(exactPattern(texts), true);
      continue;
    }
    if (programName(values[0]!) === 'curl') {
      const urls = curlUrls(values.slice(1));
      if (!urls) reasons.add('url');
      // Every address needs its own rule; without one the command is judged by its words.
      if (urls && urls.length > 0) {
        for (const u of new Set(urls)) emit(patternOfWords([texts[0]!, u], 2), false);
        continue;
      }
    }
    emit(patternOfWords(texts), false);
  }
  // A script with something in it but no command is not "nothing to run".
  if (out.length === 0) {
    return [{ text: script.trim(), pattern: 'BASH(cmd: *)', safe: false, reasons: ['empty'], exact: false }];
  }
  return out;
}
