// A streamed agent turn of 2,000 chunks rendered into a chat of 500 turns, in Chromium: the
// renderer main thread's longest task while it streams (from the browser's own trace, "RunTask"
// events), and the time from the last chunk's arrival to the first frame painted with it. The
// same stream into a chat of one turn is measured in the same run as the reference. Targets:
// longest task under 50 ms, last chunk on screen under 100 ms.
//   node bench/chat_stream.mjs [turns] [chunks] [everyMs]
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webui = path.join(here, '../webui');
const { build } = await import(path.join(webui, 'node_modules/vite/dist/node/index.js'));
const { chromium } = await import(path.join(webui, 'node_modules/playwright-core/index.mjs'));
const { default: react } = await import(path.join(webui, 'node_modules/@vitejs/plugin-react/dist/index.js'));

const turns = Number(process.argv[2] || 500);
const chunks = Number(process.argv[3] || 2000);
const everyMs = Number(process.argv[4] || 2);
const ms = (v) => `${v.toFixed(1)} ms`;

const out = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmoth-chat-bench-'));
await build({
  root: webui,
  configFile: false,
  logLevel: 'warn',
  plugins: [react()],
  define: { 'process.env.NODE_ENV': '"production"' },
  build: { outDir: out, emptyOutDir: true, rollupOptions: { input: path.join(webui, 'e2e/bench/chat.html') } },
});
const server = http.createServer((req, res) => {
  const file = path.join(out, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  if (!file.startsWith(out) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) return res.writeHead(404).end();
  res.writeHead(200, { 'content-type': file.endsWith('.js') ? 'text/javascript' : file.endsWith('.css') ? 'text/css' : 'text/html' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await chromium.launch({ executablePath: process.env.QUELLMOTH_CHROMIUM || '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });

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
  await page.goto(`http://127.0.0.1:${server.address().port}/e2e/bench/chat.html`);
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
} finally {
  await browser.close();
  server.close();
  fs.rmSync(out, { recursive: true, force: true });
}
