// A streamed agent turn of 2,000 chunks rendered into a chat of 500 turns, in Chromium: the
// renderer main thread's longest task while it streams (from the browser's own trace, "RunTask"
// events), and the time from the last chunk's arrival to the first frame painted with it. The
// same stream into a chat of one turn is measured in the same run as the reference. Targets:
// longest task under 50 ms, last chunk on screen under 100 ms. Beside each longest task stands the
// most CPU time one task took: on a loaded machine a task's wall time also counts the time the
// thread waited for a core.
// Then the large outputs: a 1 MB text block opened, a streamed turn ending in one, and a turn
// streamed while the user reads back at the top of a chat of 1,000 messages; each with its longest
// task and the tasks of 50 ms or more (target: none), and the time until all of the text is drawn;
// and a todo page opened with 20 large changed files: the time to its first paint (target under
// 100 ms), the diffs drawn only when a file is opened.
// Last, the desktop application itself (build/bin/quellmoth, or QUELLMOTH_EXE) showing the same
// page as its main view, on a display of its own: a turn streamed at an agent's pace into a chat
// of `turns` turns, with its frame rate (target 50 fps) and whether the view stayed at the bottom;
// the same stream into a chat of 1 turn is the reference.
//   node bench/chat_stream.mjs [turns] [chunks] [everyMs] [largeBytes]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { benchPage } from './bench_page.mjs';
import { traced } from './trace.mjs';

const turns = Number(process.argv[2] || 500);
const chunks = Number(process.argv[3] || 2000);
const everyMs = Number(process.argv[4] || 2);
const largeBytes = Number(process.argv[5] || 1_000_000);
const ms = (v) => `${v.toFixed(1)} ms`;

const load = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const loadAtStart = load();
const bench = await benchPage('chat');
const { browser } = bench;

async function run(page, n) {
  const todoId = await page.evaluate((t) => window.bench.mount(t), n);
  return traced(page, () => page.evaluate(([id, c, e]) => window.bench.stream(id, c, e), [todoId, chunks, everyMs]));
}

try {
  const page = await browser.newPage({ viewport: { width: 900, height: 800 } });
  await page.goto(bench.url);
  await page.waitForFunction(() => document.title === 'ready');
  await run(page, 1); // warm-up: the code paths compiled once
  const ref = await run(page, 1);
  const big = await run(page, turns);
  console.log(
    `streamed turn of ${chunks} chunks (${everyMs} ms apart) into a chat of ${turns} turns: longest main-thread task ${ms(big.longest)} ` +
      `(${big.over50} tasks of 50 ms or more; into a chat of 1 turn ${ms(ref.longest)}, ratio ${(big.longest / ref.longest).toFixed(2)}; target < 50 ms); ` +
      `most CPU time in one task ${ms(big.mostCpu)} (into a chat of 1 turn ${ms(ref.mostCpu)})`,
  );
  console.log(
    `last chunk on screen ${ms(big.result.lastChunkOnScreenMs)} after it arrived (into a chat of 1 turn ${ms(ref.result.lastChunkOnScreenMs)}, ` +
      `ratio ${(big.result.lastChunkOnScreenMs / ref.result.lastChunkOnScreenMs).toFixed(2)}; target < 100 ms)`,
  );

  const tasks = (t) => `longest main-thread task ${ms(t.longest)}, ${t.over50} tasks of 50 ms or more (target: none), most CPU time in one task ${ms(t.mostCpu)}`;
  const kb = `${Math.round(largeBytes / 1000)} kB`;
  const opened = await traced(page, () => page.evaluate((n) => window.bench.mountLarge(n), largeBytes));
  console.log(`a ${kb} text block opened: ${tasks(opened)}; all of it drawn after ${ms(opened.result.drawnMs)}`);
  const host = await page.evaluate((t) => window.bench.mount(t), 1);
  const ended = await traced(page, () => page.evaluate(([id, n]) => window.bench.streamLarge(id, n), [host, largeBytes]));
  console.log(`a streamed turn ending in a ${kb} chunk: ${tasks(ended)}; all of it drawn after ${ms(ended.result.drawnMs)}`);
  const long = await page.evaluate(() => window.bench.mount(500));
  await page.evaluate(() => window.bench.scrollToTop());
  const readBack = await traced(page, () => page.evaluate(([id, c, e]) => window.bench.stream(id, c, e), [long, chunks, everyMs]));
  console.log(`a turn of ${chunks} chunks streamed while scrolled up through 1,000 messages: ${tasks(readBack)}`);
  const seeded = await page.evaluate(() => window.bench.seedTodoPage(20, 2_000));
  const page20 = await traced(page, () => page.evaluate((id) => window.bench.mountTodoPage(id), seeded));
  console.log(`a todo page opened with 20 changed files of 2,000 lines: first paint after ${ms(page20.result.firstPaintMs)} (target < 100 ms); ${tasks(page20)}`);
  await desktop(bench.dir);
  console.log(`machine: ${os.cpus().length} cores; load average ${loadAtStart} at the start, ${load()} at the end`);
} finally {
  await bench.close();
}

// The bench page as the desktop application's own main view (its test hook serves a folder of
// pages from the application's scheme), driven by a script that runs before the page: a turn
// streamed at an agent's pace into a chat of 1 turn (the reference) and of `turns` turns. Its
// answer comes back through the hook's report address, which the page's own fetch (replaced by
// the bench page) would not reach.
function desktopPage(dir, perSecond, seconds) {
  const fixture = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmoth-chat-desktop-'));
  fs.cpSync(dir, fixture, { recursive: true });
  const driver = `<script>
    const report = window.fetch.bind(window);
    const send = (line) => report('/__test/report?' + encodeURIComponent(line));
    (async () => {
      while (document.title !== 'ready') await new Promise((r) => setTimeout(r, 20));
      const out = {};
      for (const n of [1, ${turns}]) {
        const id = await window.bench.mount(n);
        out[n] = await window.bench.followStream(id, ${perSecond}, ${seconds});
      }
      await send('chat ' + JSON.stringify(out));
    })().catch((e) => send('error ' + e));
  </script>`;
  const page = fs.readFileSync(path.join(fixture, 'e2e/bench/chat.html'), 'utf8');
  fs.writeFileSync(path.join(fixture, 'index.html'), page.replace('<head>', `<head>${driver}`));
  return fixture;
}

// Runs the application on a display of its own until its page reports; the whole group it runs
// in (the display's server too) ends then.
function reported(exe, fixture) {
  return new Promise((resolve) => {
    const withDisplay = path.join(path.dirname(fileURLToPath(import.meta.url)), '../tests/e2e/with-display');
    const child = spawn(withDisplay, [exe], { env: { ...process.env, QUELLMOTH_TEST_WEBUI_DIR: fixture }, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let stdout = '';
    let stderr = '';
    const end = (answer) => {
      clearTimeout(limit);
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        // Already gone.
      }
      resolve(answer);
    };
    const limit = setTimeout(() => end({ error: `no report within 300 s: ${stderr.trim().split('\n').slice(-3).join(' ')}` }), 300_000);
    child.stdout.on('data', (d) => {
      stdout += d;
      const line = stdout.split('\n').find((l) => /^TEST-REPORT (chat|error) /.test(l));
      if (!line) return;
      end(line.startsWith('TEST-REPORT chat ') ? { value: JSON.parse(line.slice('TEST-REPORT chat '.length)) } : { error: line.slice('TEST-REPORT error '.length) });
    });
    child.stderr.on('data', (d) => (stderr += d));
    child.on('error', (e) => end({ error: e.message }));
    child.on('exit', (code) => end({ error: `the application ended (${code}) before its page reported: ${stderr.trim().split('\n').slice(-3).join(' ')}` }));
  });
}

// Prints the desktop figures, or why they were not measured.
async function desktop(dir) {
  const exe = process.env.QUELLMOTH_EXE || path.join(path.dirname(fileURLToPath(import.meta.url)), '../build/bin/quellmoth');
  if (!fs.existsSync(exe)) return console.log(`desktop (application): not measured, no application at ${exe} (build it, or name it in QUELLMOTH_EXE)`);
  const perSecond = 40;
  const seconds = 10;
  const fixture = desktopPage(dir, perSecond, seconds);
  try {
    const got = await reported(exe, fixture);
    if (got.error) return console.log(`desktop (application): not measured, ${got.error}`);
    const { 1: ref, [turns]: big } = got.value;
    const fps = (v) => `${v.fps.toFixed(1)} fps, longest frame ${ms(v.longestFrameMs)}`;
    console.log(
      `desktop (application): a turn streamed at ${perSecond} chunks a second for ${seconds} s into a chat of ${turns} turns: ${fps(big)} ` +
        `(into a chat of 1 turn ${fps(ref)}; target 50 fps); view at the bottom: ${big.pinned && big.endBehindPx <= 1 ? 'yes' : 'no'} ` +
        `(${big.endBehindPx.toFixed(0)} px from it at the end, at most ${big.maxBehindPx.toFixed(0)} px behind while the text grew)`,
    );
  } finally {
    fs.rmSync(fixture, { recursive: true, force: true });
  }
}
