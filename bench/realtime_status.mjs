// From the stand-in pushing a todo's status change to the board's DOM showing it, in Chromium:
// the median of 200 changes, beside the socket's own delivery (the push to the page's message
// event) measured in the same run, and their ratio. Target: under 50 ms.
//   node bench/realtime_status.mjs [changes]
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startHarness } = await import(path.join(here, '../webui/e2e/harness.mjs'));
const { signInWithEmail, boardRow } = await import(path.join(here, '../webui/e2e/board.mjs'));

const changes = Number(process.argv[2] || 200);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const now = () => performance.timeOrigin + performance.now();

const h = await startHarness();
try {
  const context = await h.browserContext();
  const page = await context.newPage();
  // The time each socket message reaches the page, before the application sees it.
  await page.addInitScript(() => {
    const Native = window.WebSocket;
    window.__delivered = [];
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', (ev) => {
          if (typeof ev.data === 'string' && ev.data.match(/"(todo|project):status"/)) window.__delivered.push(performance.timeOrigin + performance.now());
        });
      }
    };
  });
  await signInWithEmail(h, page, 'newcomer@quellmoth.test');
  const { todos } = await h.control('model.dump');
  const todo = todos.find((t) => t.status === 'RUNNING');
  const row = boardRow(page, todo.content);
  await row.waitFor({ timeout: 30_000 });
  const handle = await row.elementHandle();

  const dom = [];
  const socket = [];
  const statuses = ['REVIEW_REQUESTED', 'RUNNING'];
  for (let i = 0; i < changes; i++) {
    const status = statuses[i % 2];
    // The observer is in place before the push; it notes when the row's status attribute or
    // text first shows the new status.
    await page.evaluate(
      ([el, want]) => {
        window.__shown = new Promise((resolve) => {
          const shows = () => el.getAttribute('data-status') === want;
          const obs = new MutationObserver(() => {
            if (!shows()) return;
            obs.disconnect();
            resolve(performance.timeOrigin + performance.now());
          });
          obs.observe(el, { attributes: true, childList: true, subtree: true, characterData: true });
        });
      },
      [handle, status],
    );
    const sent = now();
    await h.control('model.setTodoStatus', { todoId: todo.id, status });
    const shownAt = await page.evaluate(() => window.__shown);
    const deliveredAt = await page.evaluate(() => window.__delivered.at(-1));
    dom.push(shownAt - sent);
    socket.push(deliveredAt - sent);
  }
  const d = median(dom);
  const s = median(socket);
  console.log(`status change, stand-in push to DOM (Chromium): median ${d.toFixed(2)} ms over ${changes} (target < 50 ms)`);
  console.log(`reference, stand-in push to the page's message event: median ${s.toFixed(2)} ms`);
  console.log(`ratio DOM / delivery: ${(d / s).toFixed(2)}`);
  await context.close();
} finally {
  await h.close();
}
