// A newcomer's first run: the README's run command on a clean HOME starts the stand-in backend,
// signs the window in as the seeded user and shows the seeded project's board; the stand-in goes
// when the application does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { waitFor } from '../bridge/harness.js';
import { findWindow, settledPixels } from '../webui/desktop_window.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const api = 'http://127.0.0.1:4000';

async function control(name, body = {}) {
  const r = await fetch(`${api}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
  const out = await r.json();
  if (!r.ok) throw new Error(`${name}: ${out.error}`);
  return out;
}
const reachable = () => control('state').then(() => true, () => false);

test('scripts/run on a clean HOME shows the seeded board, signed in to the stand-in', { timeout: 200_000 }, async () => {
  assert.equal(await reachable(), false, 'nothing else listens on the stand-in port');
  const env = { ...process.env };
  delete env.QUELLMOTH_API_URL;
  // Its own process group, so the test can stop it the way a terminal's Ctrl+C would.
  const run = spawn('bash', [path.join(root, 'scripts/run')], { cwd: root, env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  run.stdout.on('data', (d) => (out += d));
  run.stderr.on('data', (d) => (out += d));
  const exited = new Promise((r) => run.on('exit', (code, signal) => r({ code, signal })));
  try {
    await waitFor(() => /^scripts\/run: signed in as /m.test(out), 120_000, () => `the run script's line\n${out}`);
    const line = out.split('\n').find((l) => l.startsWith('scripts/run: signed in as '));
    assert.match(line, /newcomer@quellmoth\.test to the stand-in backend on http:\/\/127\.0\.0\.1:4000/);
    assert.match(line, /--service/, 'the line says how to reach the real service');
    assert.match(line, /QUELLMOTH_API_URL/);

    // The board of the seeded project: the page's socket is confirmed and subscribes it.
    const { projects } = await control('model.dump');
    const launch = projects.find((p) => p.name === 'Launch plan');
    assert.ok(launch, 'the seeded project');
    let tabs = [];
    const board = async () => {
      tabs = (await control('frontend.tabs')).tabs;
      return tabs.some((t) => t.open && t.confirmed && t.projects.includes(launch.id));
    };
    await waitFor(board, 60_000, () => `a confirmed socket subscribed to "Launch plan": ${JSON.stringify(tabs)}\n${out}`);
    const calls = (await control('web.calls')).calls;
    assert.ok(calls.some((c) => c.path === 'user.profile' && c.bearer), 'the profile was read signed in');
    assert.ok(calls.some((c) => c.path === 'todo.list' && c.input?.projectId === launch.id), 'the board asked for its todos');
    await waitFor(findWindow, 20_000, () => 'the main window');
    const win = findWindow();
    await settledPixels(win);
    if (process.env.QUELLMOTH_SCREENSHOT) writeFileSync(process.env.QUELLMOTH_SCREENSHOT, execFileSync('import', ['-window', 'root', 'png:-']));
  } finally {
    try {
      process.kill(-run.pid, 'SIGTERM');
    } catch {}
  }
  let timer;
  const end = await Promise.race([exited, new Promise((r) => (timer = setTimeout(() => r(null), 30_000)))]);
  clearTimeout(timer);
  if (!end) process.kill(-run.pid, 'SIGKILL');
  assert.ok(end, `the run script ended after SIGTERM\n${out}`);
  await waitFor(async () => !(await reachable()), 10_000, () => 'the stand-in to end with the run script');
});
