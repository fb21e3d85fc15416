// The shell approval reader in Chromium: how long deciding a script takes, for the 99 KB script
// of simple commands that once took half a minute, for the longest script it parses (16 KB of
// commands, or of a here-document), and for a script of a few lines; each beside a plain split of the same text into lines and words in the
// same run. Target: every decision under 100 ms (a script that cannot be read in that time asks).
//   node bench/shell_approval.mjs
import os from 'node:os';
import { benchPage } from './bench_page.mjs';

const RUNS = 7;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const SCRIPTS = {
  '99 KB of commands': `${'ls -la src/foo\n'.repeat(6600)}`,
  '16 KB of commands (the longest script parsed)': `${'ls -la src/foo\n'.repeat(1090)}`,
  '16 KB here-document': `ls <<'EOF'\n${'a line of text to keep\n'.repeat(700)}EOF\ngit status`,
  'a script of 6 lines': "cd /repo && git status --short\nnpm test 2>&1 | tail -n 20\nls -la src\ngit log --oneline -5\ncat <<'EOF'\nnotes\nEOF\n",
};

const bench = await benchPage('shell');
try {
  const page = await bench.browser.newPage();
  await page.goto(bench.url);
  await page.waitForFunction(() => document.title === 'ready');
  for (const [name, script] of Object.entries(SCRIPTS)) {
    const decide = [];
    const split = [];
    let decision = '';
    for (let i = 0; i < RUNS; i++) {
      const d = await page.evaluate((s) => window.bench.decide(s), script);
      decide.push(d.ms);
      decision = d.decision;
      split.push(await page.evaluate((s) => window.bench.split(s), script));
    }
    const ms = median(decide);
    const ref = Math.max(median(split), 0.01);
    console.log(`shell approval, ${name}: decided "${decision}" in ${ms.toFixed(1)} ms (median of ${RUNS}; a plain split of the same text ${ref.toFixed(2)} ms, ratio ${(ms / ref).toFixed(0)}; target < 100 ms)`);
  }
  console.log(`load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} on ${os.cpus().length} cores`);
} finally {
  await bench.close();
}
