// A streamed agent turn of 2,000 chunks rendered into a chat of 500 turns, in Chromium: the
// renderer main thread's longest task while it streams (from the browser's own trace, "RunTask"
// events), and the time from the last chunk's arrival to the first frame painted with it. The
// same stream into a chat of one turn is measured in the same run as the reference. Targets:
// longest task under 50 ms, last chunk on screen under 100 ms.
// Then the large outputs: a 1 MB text block opened, a streamed turn ending in one, and a turn
// streamed while the user reads back at the top of a chat of 1,000 messages; each with its longest
// task and the tasks of 50 ms or more (target: none), and the time until all of the text is drawn;
// and a todo page opened with 20 large changed files: the time to its first paint (target under
// 100 ms), the diffs drawn only when a file is opened.
//   node bench/chat_stream.mjs [turns] [chunks] [everyMs] [largeBytes]
import { benchPage } from './bench_page.mjs';

const turns = Number(process.argv[2] || 500);
const chunks = Number(process.argv[3] || 2000);
const everyMs = Number(process.argv[4] || 2);
const largeBytes = Number(process.argv[5] || 1_000_000);
const ms = (v) => `${v.toFixed(1)} ms`;

const bench = await benchPage('chat');
const { browser } = bench;

// The renderer's main thread tasks while `fn` runs, from a trace of the page.
async function traced(page, fn) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
  const result = await fn();
  await cdp.send('Tracing.end');
  await done;
  await cdp.detach();
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'RunTask' && main && e.pid === main.pid && e.tid === main.tid).map((e) => e.dur / 1000);
  return { result, longest: Math.max(0, ...tasks), over50: tasks.filter((d) => d >= 50).length };
}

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
      `(${big.over50} tasks of 50 ms or more; into a chat of 1 turn ${ms(ref.longest)}, ratio ${(big.longest / ref.longest).toFixed(2)}; target < 50 ms)`,
  );
  console.log(
    `last chunk on screen ${ms(big.result.lastChunkOnScreenMs)} after it arrived (into a chat of 1 turn ${ms(ref.result.lastChunkOnScreenMs)}, ` +
      `ratio ${(big.result.lastChunkOnScreenMs / ref.result.lastChunkOnScreenMs).toFixed(2)}; target < 100 ms)`,
  );

  const tasks = (t) => `longest main-thread task ${ms(t.longest)}, ${t.over50} tasks of 50 ms or more (target: none)`;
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
  const page20 = await traced(page, () => page.evaluate(() => window.bench.mountTodoPage(20, 2_000)));
  console.log(`a todo page opened with 20 changed files of 2,000 lines: first paint after ${ms(page20.result.firstPaintMs)} (target < 100 ms); ${tasks(page20)}`);
} finally {
  await bench.close();
}
