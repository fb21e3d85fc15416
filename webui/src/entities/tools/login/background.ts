// The shell commands of a background sign-in on the machine. Everything of one sign-in lives in
// a private folder that `mktemp -d` makes (mode 0700): the browser-opener shims in "bin", the
// login's output "out" and, for a tool that reads a pasted code, the input pipe "in". No name
// another local user could guess or pre-create is used, and the folder goes when the sign-in ends.
import { quotePosix } from '../../../lib/shell/quote';
import { toolBin } from '../catalog/catalog';
import type { ToolEntry } from '../catalog/types';
import { statusCommand } from './status';

export const START_LIMIT_MS = 15_000;
export const LOG_MAX_BYTES = 1_000_000;
export const ALIVE = 'ALIVE';
const DIR_LINE = 'QLM_LOGIN_DIR=';

export const BROWSER_OPENERS = [
  'xdg-open', 'open', 'sensible-browser', 'www-browser', 'x-www-browser', 'gio', 'gvfs-open', 'gnome-open', 'kde-open',
  'kde-open5', 'kde-open6', 'kfmclient', 'exo-open', 'dde-open', 'enlightenment_open', 'mate-open', 'mimeopen', 'run-mailcap',
];

// Each shim writes its last argument to the log beside its own folder and reports success.
const SHIM = ['#!/bin/sh', 'for u; do :; done', `printf 'OPEN_URL: %s\\n' "$u" >> "\${0%/bin/*}/out"`, 'exit 0', ''].join('\n');

const escapeRegex = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The extended regular expression pkill and pgrep find the login by: its first word with an
// optional path and file extension, then its other words. The first letter is bracketed, so the
// pattern never matches a command line that merely contains the pattern's own text.
export function loginPattern(loginCmd: string): string {
  const [first = '', ...rest] = loginCmd.trim().split(/\s+/);
  const base = first.split('/').pop() ?? first;
  const head = base ? `[${escapeRegex(base[0]!)}]${escapeRegex(base.slice(1))}` : '';
  return [`(^|[ /])${head}(\\.[A-Za-z0-9]+)?`, ...rest.map(escapeRegex)].join(' ');
}

// The login command as these scripts write it: a plain first word gets a backslash before it,
// which the shell drops, so that no shell's or `script`'s command line holding this text matches
// the login's pattern, only the login itself.
function escapedLogin(loginCmd: string): string {
  const cmd = loginCmd.trim();
  return /^[A-Za-z0-9_][A-Za-z0-9_.\/-]*(\s|$)/.test(cmd) ? `\\${cmd}` : cmd;
}

// The log keeps at most LOG_MAX_BYTES of the output. dd copies byte by byte, so a prompt without
// a line end reaches the log at once (head and other stdio copiers hold it in a buffer); both it
// and the shims append, so neither overwrites the other.
const capped = `dd bs=1 count=${LOG_MAX_BYTES} 2>/dev/null >> "$D/out"`;

// The inner shell, detached from the run: $1 is the folder.
function detachedScript(entry: ToolEntry): string {
  const cmd = escapedLogin(entry.loginCmd!);
  const login = entry.loginNeedsPty ? `script -qfec ${quotePosix(`stty rows 40 cols 120 2>/dev/null; ${cmd}`)} /dev/null` : cmd;
  const lines = [
    'D=$1',
    ': > "$D/started"',
    entry.stdinPaste ? `trap 'rm -rf "$D/bin" "$D/in"' EXIT` : `trap 'rm -rf "$D/bin"' EXIT`,
    'PATH="$D/bin:$PATH"; BROWSER="$D/bin/xdg-open"; export PATH BROWSER',
  ];
  if (entry.stdinPaste) {
    // Opened for reading and writing, so that opening it never blocks and a paste never finds
    // it without a reader.
    lines.push('mkfifo -m 600 "$D/in" || exit 1', 'exec 3<>"$D/in"', `{ ${login}; } <&3 2>&1 | ${capped}`);
  } else {
    lines.push(`{ ${login}; } 2>&1 | ${capped}`);
  }
  return lines.join('\n');
}

// Stops an earlier login of the tool, makes the folder with its shims, starts the login detached
// (setsid when there is one, nohup, input from the null device) and prints the folder's path.
export function startCommand(entry: ToolEntry): string {
  const openers = BROWSER_OPENERS.join(' ');
  return [
    `pkill -f ${quotePosix(loginPattern(entry.loginCmd!))} >/dev/null 2>&1`,
    'umask 077',
    'D=$(mktemp -d "${TMPDIR:-/tmp}/qlm-login.XXXXXXXXXX") || exit 1',
    'mkdir "$D/bin" || exit 1',
    `for o in ${openers}; do printf '%s' ${quotePosix(SHIM)} > "$D/bin/$o" && chmod 700 "$D/bin/$o" || exit 1; done`,
    ': > "$D/out"',
    'if command -v setsid >/dev/null 2>&1; then S=setsid; else S=; fi',
    `$S nohup sh -c ${quotePosix(detachedScript(entry))} sh "$D" </dev/null >/dev/null 2>&1 &`,
    // The run's end ends everything still in its session: wait (10 s at most) until the login has
    // left it, which a loaded machine may take a while to get to.
    'i=0; while [ ! -e "$D/started" ] && [ "$i" -lt 100 ]; do sleep 0.1; i=$((i + 1)); done',
    `printf '${DIR_LINE}%s\\n' "$D"`,
  ].join('\n');
}

// The folder a start command printed, or null.
export function startedFolder(output: string): string | null {
  const m = new RegExp(`^${DIR_LINE}(/.*?)\\r?$`, 'm').exec(output);
  return m ? m[1]! : null;
}

export const readLogCommand = (dir: string) => `cat ${quotePosix(`${dir}/out`)} 2>/dev/null`;

// "ALIVE" first while the login runs; then the status command, whose exit code is the run's.
export const probeCommand = (key: string, entry: ToolEntry) =>
  `if pgrep -f ${quotePosix(loginPattern(entry.loginCmd!))} >/dev/null 2>&1; then echo ${ALIVE}; fi; ${statusCommand(key, entry)}`;

export function readProbe(output: string): { alive: boolean; output: string } {
  const alive = output.startsWith(`${ALIVE}\n`) || output.startsWith(`${ALIVE}\r\n`) || output.trim() === ALIVE;
  return { alive, output: alive ? output.replace(/^ALIVE\r?\n?/, '') : output };
}

export const stopCommand = (entry: ToolEntry, dir: string | null) =>
  [`pkill -f ${quotePosix(loginPattern(entry.loginCmd!))} >/dev/null 2>&1`, dir ? `rm -rf ${quotePosix(dir)}` : ':'].join('; ');

export const removeFolderCommand = (dir: string) => `rm -rf ${quotePosix(dir)}`;

// Writes a pasted code with a carriage return into the login's input pipe (only while the pipe
// is there: a login that has ended leaves no file to be created in its place).
export const pasteCodeCommand = (dir: string, code: string) => {
  const pipe = quotePosix(`${dir}/in`);
  return `[ -p ${pipe} ] || exit 1; printf '%s\\r' ${quotePosix(code)} > ${pipe}`;
};

// Calls the tool's local callback (no URL globbing: the query is the user's text).
export const callbackCommand = (url: string) => `curl -sg -o /dev/null --max-time 10 ${quotePosix(url)}`;

export const signOutCommand = (key: string, entry: ToolEntry, account: string) => {
  const cmd = entry.logoutCmd ? entry.logoutCmd.split('{{ACCOUNT}}').join(quotePosix(account)) : `${quotePosix(toolBin(key, entry))} logout ${quotePosix(account)} --force`;
  return `{ ${cmd}; } 2>&1`;
};
