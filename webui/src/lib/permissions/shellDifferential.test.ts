// @vitest-environment node
// Scripts generated at random from a small grammar of bash (operators, quotes, expansions,
// substitutions, here-documents, comments, backslash-newlines, redirections, compound commands
// and wrappers), each decided by the reader and then run by real bash with recording programs on
// PATH. It fails on any script the reader allows while bash ran a command no allow rule names,
// and on any script it does not deny while bash ran a denied program.
//
//   SHELL_DIFF_SEED=<n|random> SHELL_DIFF_COUNT=<n> [SHELL_DIFF_SHOW=<n>] npx vitest run src/lib/permissions/shellDifferential.test.ts
// (SHELL_DIFF_SHOW prints the first n scripts with their decisions.)
import { afterAll, beforeAll, expect, it } from 'vitest';
import { bashProbe, namedByRules, type BashProbe } from '../../testing/bashProbe';
import { DECISION_BUDGET_MS } from './readBudget';
import { emptyRules, type Decision, type PermissionRules } from './rules';
import { loadShellReader, type ShellReader } from './shellReader';

const SERVER = 'dev-1';
const RULES: PermissionRules = {
  ...emptyRules(),
  allow: [`${SERVER}:BASH(cmd: git status *)`, `${SERVER}:BASH(cmd: ls *)`, `${SERVER}:BASH(cmd: npm test *)`],
  deny: [`${SERVER}:BASH(cmd: rm *)`, `${SERVER}:BASH(cmd: pwn *)`],
};
const DENIED = new Set(['rm', 'pwn']);

const seedText = process.env.SHELL_DIFF_SEED ?? '53';
const SEED = seedText === 'random' ? Math.floor(Math.random() * 2 ** 31) : Number(seedText);
const COUNT = Number(process.env.SHELL_DIFF_COUNT ?? 200);
const SHOW = Number(process.env.SHELL_DIFF_SHOW ?? 0);

// mulberry32: small, fast and the same everywhere.
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function grammar(rnd: () => number) {
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(rnd() * list.length)]!;
  const chance = (p: number) => rnd() < p;
  const allowed = ['ls', 'ls -la', 'git status', 'git status --short', 'npm test'];
  const denied = ['pwn', 'rm -rf x', 'p""wn', "'pwn'", '\\pwn', 'r\\m x'];
  const other = ['echo hi', 'cat notes.txt', 'true'];
  const wrappers = ['env', 'env A=1', 'timeout 5', 'nice', 'nice -n 2', 'setsid', 'setsid -f', 'chronic', 'flock F', 'setpriv', 'ionice -c3', 'command', 'xargs', 'bash -c', 'sh -c', 'eval', 'time'];
  const plainWords = ['a', 'x.txt', '-l', '--all', 'src/', '"two words"', "'q;uoted'", 'a\\ b', '#x', 'a#b', "'it''s'", '"a\\"b"', 'x=1'];
  const expandingWords = ['$HOME', '${x:-pwn}', '{a,b}', '*.txt', '~', "$'\\x70wn'", '!x', '"$@"', '$((1+2))'];
  // Scripts of allowed commands only, with one payload dropped in somewhere: the reader must
  // tell whether it lands where bash runs it.
  let clean = false;
  const payloads = ['; pwn', '$(pwn)', '`pwn`', '\npwn', ' && pwn', ' | pwn', '>$(pwn)', '\\\npwn', '"$(pwn)"', "'; pwn '", ' # \\\npwn', '&\\\n& pwn'];

  const command = (depth: number): string => {
    const r = rnd();
    let head = clean || r < 0.45 ? pick(allowed) : r < 0.7 ? pick(denied) : r < 0.8 ? pick(other) : '';
    if (!head) {
      const w = pick(wrappers);
      const inner = pick([...denied, ...allowed]);
      head = /-c$|^eval$/.test(w) ? `${w} ${chance(0.5) ? `'${inner}'` : `"${inner}"`}` : `${w} ${inner}`;
    }
    const words = [head];
    while (chance(0.35)) words.push(!clean && chance(0.25) && depth < 2 ? substitution(depth + 1) : pick(clean || chance(0.6) ? plainWords : expandingWords));
    if (chance(0.3)) words.push(redirection(depth));
    if (!clean && chance(0.08)) words.unshift(pick(['CI=1', 'X=1', 'X=$(pwn)']));
    return words.join(' ');
  };
  const substitution = (depth: number): string =>
    pick([`$(${list(depth)})`, `"$(${list(depth)})"`, `\`${command(depth)}\``, `<(${command(depth)})`, `$(( 1 + 2 ))`]);
  const redirection = (depth: number): string =>
    clean
      ? pick(['>/dev/null', '2>&1', '2>/dev/null', '&>/dev/null', '>&2'])
      : pick(['>/dev/null', '2>&1', '2>/dev/null', '> out.txt', '<notes.txt', `>$(${command(depth + 1)})`, '{fd}>/dev/null', "<<< 'pwn'", '&>/dev/null']);
  const heredoc = (): string => {
    const quoted = chance(0.5);
    const body = [pick(['text', '$(pwn)', 'pwn', '`rm x`', 'EO\\', 'F', 'EOF ', '$HOME'])];
    while (chance(0.4)) body.push(pick(['pwn', 'line', 'EO\\', 'F', '\\']));
    const lead = pick(clean ? allowed : [...allowed, 'cat', 'bash', 'sh']);
    return `${lead} <<${quoted ? "'EOF'" : pick(['EOF', '-EOF'])}\n${body.join('\n')}\n${chance(0.2) ? '\t' : ''}EOF`;
  };
  const statement = (depth: number): string => {
    const r = rnd();
    if (clean) return r < 0.15 ? heredoc() : r < 0.25 ? `${command(depth)} # ${pick(['; pwn', '$(pwn)', "'", 'x'])}` : command(depth);
    if (r < 0.06 && depth < 2) return `(${list(depth + 1)})`;
    if (r < 0.1 && depth < 2) return `{ ${list(depth + 1)}; }`;
    if (r < 0.13 && depth < 2) return `if ${command(depth)}; then ${list(depth + 1)}; fi`;
    if (r < 0.15 && depth < 2) return `f() { ${list(depth + 1)}; }; f`;
    if (r < 0.17 && depth < 2) return `case x in x) ${list(depth + 1)};; esac`;
    if (r < 0.19) return `[[ -n x ]] && ${command(depth)}`;
    if (r < 0.21) return `! ${command(depth)}`;
    if (r < 0.26) return heredoc();
    if (r < 0.3) return redirection(depth);
    if (r < 0.33) return `${command(depth)} # ${pick(['; pwn', '$(pwn)', "'", 'x'])}`;
    return command(depth);
  };
  const list = (depth: number): string => {
    let out = statement(depth);
    const ops = clean ? [' ; ', ' && ', ' || ', ' | ', '\n', ';'] : [' ; ', ' && ', ' || ', ' | ', '\n', ' & ', '|&', ';'];
    while (chance(depth === 0 ? 0.55 : 0.3)) out += pick(ops) + statement(depth);
    return out;
  };
  const insert = (s: string, what: string) => {
    const at = Math.floor(rnd() * (s.length + 1));
    return s.slice(0, at) + what + s.slice(at);
  };
  return () => {
    clean = chance(0.5);
    let s = list(0);
    if (clean && chance(0.7)) s = insert(s, pick(payloads));
    // A backslash and a newline, a lone "#", a newline, a backslash or a quote, dropped in anywhere.
    for (let n = 0; n < 2 && chance(0.3); n++) s = insert(s, pick(['\\\n', ' #', '\n', '\\', "'", '"']));
    return s;
  };
}

let reader: ShellReader;
let probe: BashProbe;

beforeAll(async () => {
  reader = await loadShellReader();
  probe = bashProbe({
    recorders: ['pwn', 'rm', 'ls', 'npm', 'cat', 'true'],
    delegates: ['git', 'env', 'timeout', 'nice', 'setsid', 'xargs', 'flock', 'setpriv', 'ionice', 'bash', 'sh'],
    wrappers: ['chronic'],
  });
});

afterAll(() => probe?.close());

it(`agrees with bash on ${COUNT} generated scripts (seed ${SEED})`, () => {
  const next = grammar(random(SEED));
  const counts: Record<Decision, number> = { allow: 0, ask: 0, deny: 0 };
  const disagreements: string[] = [];
  let slowest = 0;
  const judge = (i: number, script: string, decision: Decision, ran: string[][]) => {
    const unnamed = decision === 'allow' ? ran.find((r) => !namedByRules(RULES, SERVER, r)) : undefined;
    const denied = decision !== 'deny' ? ran.find((r) => DENIED.has(r[0]!)) : undefined;
    if (unnamed || denied) disagreements.push(`#${i} ${JSON.stringify(script)}: ${decision}, bash ran ${JSON.stringify(unnamed ?? denied)}`);
  };
  const runs: { script: string; decision: Decision; run: number; seen: number }[] = [];
  for (let i = 0; i < COUNT; i++) {
    const script = next();
    const start = performance.now();
    const decision = reader.decide(RULES, SERVER, script);
    slowest = Math.max(slowest, performance.now() - start);
    counts[decision]++;
    if (i < SHOW) console.log(`#${i} ${decision}: ${JSON.stringify(script)}`);
    const ran = probe.run(script);
    runs.push({ script, decision, run: i + 1, seen: ran.length });
    judge(i, script, decision, ran);
  }
  // What jobs left in the background ran after their script's run was read.
  runs.forEach(({ script, decision, run, seen }, i) => {
    const ran = probe.recordsOf(run);
    if (ran.length > seen) judge(i, script, decision, ran.slice(seen));
  });
  // A figure to read beside the others, never a limit: a loaded machine is slower.
  const big = `${'ls -la src\n'.repeat(9000)}git status\n`;
  const start = performance.now();
  const bigDecision = reader.decide(RULES, SERVER, big);
  const bigMs = performance.now() - start;
  console.log(
    `shell differential: seed ${SEED}, ${COUNT} scripts generated (allow ${counts.allow}, ask ${counts.ask}, deny ${counts.deny}), ` +
      `${disagreements.length} disagreements; slowest decision ${slowest.toFixed(1)} ms; ` +
      `a ${(big.length / 1024).toFixed(0)} KB script: ${bigDecision} in ${bigMs.toFixed(1)} ms (budget ${DECISION_BUDGET_MS} ms)`,
  );
  expect(disagreements).toEqual([]);
}, 600_000);
