// The agent's side panel given 1.5 MB at once, in Chromium: as markdown and as a data value,
// the renderer main thread's longest task (from the browser's trace, "RunTask" events), the
// tasks of 50 ms or more (target: none) and the time until all of it is drawn; then the same
// tasks while the user closes the panel.
//   node bench/agent_panel.mjs [bytes]
import { benchPage } from './bench_page.mjs';
import { traced } from './trace.mjs';

const bytes = Number(process.argv[2] || 1_500_000);
const ms = (v) => `${v.toFixed(1)} ms`;
const bench = await benchPage('panel');

try {
  const page = await bench.browser.newPage({ viewport: { width: 900, height: 800 } });
  await page.goto(bench.url);
  await page.waitForFunction(() => document.title === 'ready');
  // Warm-up: the code paths compiled once.
  await page.evaluate(() => window.bench.prepare('markdown', 50_000));
  await page.evaluate(() => window.bench.open());
  for (const kind of ['markdown', 'json']) {
    await page.evaluate(([k, n]) => window.bench.prepare(k, n), [kind, bytes]);
    const t = await traced(page, () => page.evaluate(() => window.bench.open()));
    const chars = await page.evaluate(() => window.bench.chars());
    console.log(
      `a ${Math.round(bytes / 1000)} kB ${kind} panel: longest main-thread task ${ms(t.longest)}, ${t.over50} tasks of 50 ms or more (target: none); ` +
        `all ${chars} characters drawn after ${ms(t.result.drawnMs)}`,
    );
    const c = await traced(page, () => page.evaluate(() => window.bench.close()));
    console.log(`closing it: longest main-thread task ${ms(c.longest)}, ${c.over50} tasks of 50 ms or more (target: none)`);
  }
} finally {
  await bench.close();
}
