// From the stand-in pushing a todo's status change to the real application's window showing it
// (WebKitGTK, signed in through a start-up link), the median of 200 changes. The page offers
// no hook into its DOM, so the change is seen on the screen: the window is captured again and
// again until its pixels differ, and each figure ends when the first differing capture ends.
// It is therefore an upper bound, coarse by one capture; the median capture of the settled
// window, measured in the same run, is printed beside it as that resolution. Target: under 50 ms.
//   tests/e2e/with-display node bench/realtime_status_app.mjs [build dir] [changes]
import { spawn } from 'node:child_process';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../tests/backend/server.js'));
const { SEED_USER } = await import(path.join(here, '../tests/backend/model/seed.js'));
const { findWindow, settledPixels, windowPixels } = await import(path.join(here, '../tests/e2e/webui/desktop_window.mjs'));

const exe = path.resolve(process.argv[2] || path.join(here, '../build'), 'bin/quellmoth');
const changes = Number(process.argv[3] || 200);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const now = () => performance.now();

async function until(check, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await check();
    if (got) return got;
    if (Date.now() > end) throw new Error(`no ${what} after ${ms} ms`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

const backend = await startBackend({ lifetime: 900 });
const api = `http://127.0.0.1:${backend.port}`;
const control = async (name, body = {}) => {
  const r = await fetch(`${api}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
  const out = await r.json();
  if (!r.ok) throw new Error(`${name}: ${out.error}`);
  return out;
};
let app;
try {
  const { token } = await control('web.oneTimeToken', { email: SEED_USER.email });
  app = spawn(exe, ['--no-daemon', `quellmoth://auth/login?token=${token}`], {
    env: { ...process.env, QUELLMOTH_API_URL: api },
    stdio: 'ignore',
  });
  const tab = await until(
    async () => (await control('frontend.tabs')).tabs.find((t) => t.open && t.confirmed && t.projects.length > 0),
    60_000,
    'subscribed frontend socket',
  );
  const win = await until(findWindow, 20_000, 'main window');
  const { todos } = await control('model.dump');
  const todo = todos.find((t) => t.projectId === tab.projects[0] && !['DONE', 'ARCHIVED', 'DELETED'].includes(t.status));

  const captures = [];
  const shown = [];
  const statuses = ['DONE', todo.status];
  for (let i = 0; i < changes; i++) {
    const before = await settledPixels(win);
    let t = now();
    windowPixels(win);
    captures.push(now() - t);
    const sent = now();
    await control('model.setTodoStatus', { todoId: todo.id, status: statuses[i % 2] });
    for (let n = 0; ; n++) {
      if (!windowPixels(win).equals(before)) break;
      if (n > 2000) throw new Error('the window never showed the change');
    }
    t = now();
    shown.push(t - sent);
  }
  const d = median(shown);
  const c = median(captures);
  console.log(`status change, stand-in push to window pixels (application): median ${d.toFixed(1)} ms over ${changes} (target < 50 ms; an upper bound)`);
  console.log(`reference, one capture of the settled window: median ${c.toFixed(1)} ms (the figure's resolution)`);
  console.log(`ratio: ${(d / c).toFixed(2)}`);
} finally {
  app?.kill('SIGTERM');
  await backend.close();
}
