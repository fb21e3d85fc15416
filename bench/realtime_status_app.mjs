// From the stand-in pushing a todo's status change to the real application's window showing it
// (WebKitGTK, signed in through a start-up link), the median of 200 changes. The page offers
// no hook into its DOM, so the change is seen on the screen: bench/window_watch.py takes the X
// server's report of each drawing into the window and grabs it to see whether its pixels
// differ, so each figure includes the paint; the median time of one grab, measured in the same
// run, is printed beside it. WATCH=poll finds the change by grabbing again and again instead,
// up to a grab late.
// Target: under 25 ms.
//   tests/e2e/with-display node bench/realtime_status_app.mjs [build dir] [changes]
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../tests/backend/server.js'));
const { settledPixels } = await import(path.join(here, '../tests/e2e/webui/desktop_window.mjs'));
const { startSignedInApp } = await import(path.join(here, '../tests/e2e/webui/signed_in_app.mjs'));

const exe = path.resolve(process.argv[2] || path.join(here, '../build'), 'bin/quellmoth');
const changes = Number(process.argv[3] || 200);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const now = () => performance.timeOrigin + performance.now();

const backend = await startBackend({ lifetime: 900 });
const api = `http://127.0.0.1:${backend.port}`;
let app;
try {
  app = await startSignedInApp(exe, api);
  const { control, tab, win } = app;
  const { todos } = await control('model.dump');
  const todo = todos.find((t) => t.projectId === tab.projects[0] && !['DONE', 'ARCHIVED', 'DELETED'].includes(t.status));

  const watch = spawn('python3', [path.join(here, 'window_watch.py'), win], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: watch.stdout })[Symbol.asyncIterator]();
  const answer = async () => (await lines.next()).value.split(' ');

  const captures = [];
  const shown = [];
  const statuses = ['DONE', todo.status];
  for (let i = 0; i < changes; i++) {
    await settledPixels(win);
    watch.stdin.write('arm\n');
    await answer();
    const sent = now();
    await control('model.setTodoStatus', { todoId: todo.id, status: statuses[i % 2] });
    const [, seen, grab] = await answer();
    shown.push(Number(seen) - sent);
    captures.push(Number(grab));
  }
  watch.stdin.end();
  const d = median(shown);
  const c = median(captures);
  console.log(`status change, stand-in push to window pixels (application): median ${d.toFixed(1)} ms over ${changes} (target < 25 ms)`);
  const how = process.env.WATCH === 'poll' ? "the figure's resolution" : "confirming a change; the change is timed at the X server's report of the drawing";
  console.log(`reference, one grab of the window: median ${c.toFixed(2)} ms (${how})`);
  console.log(`ratio: ${(d / c).toFixed(2)}`);
} finally {
  await app?.stop();
  await backend.close();
}
