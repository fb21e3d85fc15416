// Real bash with recording programs on PATH, for the tests of the shell approval reader: what a
// script really runs, program by program, beside what the reader decided for it.
//
// Recorders only record: nothing real behind them runs. Delegates record and then run the real
// program, so that what it starts is seen. Wrappers record and run their arguments, in place of
// wrappers the machine may not have.
import { spawnSync } from 'node:child_process';
import { chmodSync, closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parsePattern, type PermissionRules } from '../lib/permissions';

export interface BashProbe {
  bin: string;
  // The log the next run writes: a run has a log of its own, so that a job a script left in the
  // background cannot write into the next script's record.
  readonly log: string;
  // Each program bash ran for the script: its name and arguments.
  run(script: string): string[][];
  // What the run numbered `n` (from 1) has recorded by now: a job it left in the background may
  // have added to it since.
  recordsOf(n: number): string[][];
  close(): void;
}

const systemPath = process.env.PATH ?? '/usr/bin:/bin';
function realProgram(name: string): string {
  const r = spawnSync('/bin/sh', ['-c', `command -v ${name}`], { env: { PATH: systemPath }, encoding: 'utf8' });
  const path = r.stdout.trim();
  if (!path.startsWith('/')) throw new Error(`${name} is not installed: the probe needs the real program`);
  return path;
}

export function bashProbe(programs: { recorders: string[]; delegates: string[]; wrappers?: string[] }): BashProbe {
  const root = mkdtempSync(join(tmpdir(), 'approval-probe-'));
  const bin = join(root, 'bin');
  const work = join(root, 'work');
  const home = join(root, 'home');
  let runs = 0;
  const logOf = (n: number) => join(root, `log.${n}`);
  for (const d of [bin, work, home]) mkdirSync(d);
  writeFileSync(join(root, 'input'), 'a\n');
  // One write per record: a program run beside another (a process substitution) appends to the
  // same log, and records written a piece at a time interleaved on a loaded machine.
  const record = (name: string) => `us=$(printf '\\037'); r=${name}; for a in "$@"; do r="$r$us$a"; done; printf '%s\\036' "$r" >> "$PROBE_LOG"`;
  const write = (name: string, body: string) => {
    writeFileSync(join(bin, name), `#!/bin/sh\n${record(name)}\n${body}`);
    chmodSync(join(bin, name), 0o755);
  };
  for (const name of programs.recorders) write(name, '');
  for (const name of programs.delegates) write(name, `exec ${realProgram(name)} "$@"\n`);
  for (const name of programs.wrappers ?? []) write(name, 'while [ "${1#-}" != "$1" ]; do shift; done\n[ $# -gt 0 ] && exec "$@"\n');
  // A repository with one file, so that git and find have something to work on.
  const git = realProgram('git');
  const env = { PATH: systemPath, HOME: home, GIT_CONFIG_NOSYSTEM: '1' };
  writeFileSync(join(work, 'notes.txt'), 'foo\n');
  for (const args of [['init', '-q'], ['-c', 'user.name=t', '-c', 'user.email=t@t', 'add', '.'], ['-c', 'user.name=t', '-c', 'user.email=t@t', 'commit', '-qm', 'one']]) {
    const r = spawnSync(git, args, { cwd: work, env, encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`git ${args.join(' ')}: ${r.stderr}`);
  }
  return {
    bin,
    get log() {
      return logOf(runs + 1);
    },
    run(script) {
      const log = logOf(++runs);
      // Input from a file: a pipe would fail to write once bash is gone without reading it.
      const input = openSync(join(root, 'input'), 'r');
      const r = spawnSync('/bin/bash', ['--noprofile', '--norc', '-c', script], {
        cwd: work,
        env: { PATH: bin, HOME: home, PROBE_LOG: log, LANG: 'C', GIT_CONFIG_NOSYSTEM: '1', GIT_PAGER: 'cat' },
        stdio: [input, 'pipe', 'pipe'],
        timeout: 20_000,
        encoding: 'utf8',
      });
      closeSync(input);
      if (r.error) throw new Error(`bash did not finish ${JSON.stringify(script)}: ${r.error.message}`);
      return this.recordsOf(runs);
    },
    recordsOf(n) {
      const log = logOf(n);
      const text = existsSync(log) ? readFileSync(log, 'utf8') : '';
      return text
        .split('\x1e')
        .filter(Boolean)
        .map((rec) => rec.split('\x1f'));
    },
    close() {
      rmSync(root, { recursive: true, force: true });
    },
  };
}

// Whether an allow rule for `server` names a command bash ran. A rule for exact words names the
// programs those words run; a prefix rule names only commands that begin with its words; a curl
// rule names the addresses of its origin.
const unquote = (s: string) => s.replace(/\\(.)/g, '$1').replace(/['"]/g, '');
export function namedByRules(rules: PermissionRules, server: string, ran: string[]): boolean {
  const t = ran.join(' ');
  return rules.allow.some((rule) => {
    const { server: ruleServer, tool } = parsePattern(rule);
    if (![server, 'device', '*'].includes(ruleServer)) return false;
    if (tool === '*' || tool === 'BASH') return true;
    const m = /^BASH\(cmd: (.*)\)$/s.exec(tool);
    if (!m) return false;
    const body = unquote(m[1]!);
    // A generalised word ("*", "https://host/*") stands for any word, and ends the pattern.
    const words = body.split(' ');
    const wild = words.findIndex((w) => w.includes('*'));
    if (wild >= 0 && !(ran[0] === 'curl' && body.endsWith(' *'))) {
      const escape = (w: string) => w.replace(/[.+?^${}()|[\]\\]/g, '\\$&');
      const head = words.slice(0, wild).map(escape);
      if (words[wild] === '*') return new RegExp(`^${head.join(' ')}( .*)?$`, 's').test(t);
      return new RegExp(`^${[...head, escape(words[wild]!).replace(/\*/g, '\\S*')].join(' ')}( .*)?$`, 's').test(t);
    }
    if (!body.endsWith(' *')) {
      // What the exact words run: a tail of them, with what the program adds (xargs its input).
      return t === body || words.some((_w, i) => i > 0 && (t === words.slice(i).join(' ') || t.startsWith(`${words.slice(i).join(' ')} `)));
    }
    const prefix = body.slice(0, -2);
    if (ran[0] === 'curl' && prefix.startsWith('curl ') && prefix.endsWith('/*')) {
      const origin = prefix.slice(5, -1);
      const urls = ran.slice(1).filter((a) => a.includes('://'));
      const bareHost = /^[a-z0-9-]+(\.[a-z0-9-]+)+(\/|$)/i;
      return urls.length > 0 && urls.every((u) => u.startsWith(origin)) && !ran.slice(1).some((a) => bareHost.test(a));
    }
    return t === prefix || t.startsWith(`${prefix} `);
  });
}
