// From the stand-in pushing a todo's status change to the real application's window showing it
// (WebKitGTK, signed in through a start-up link), the median of 200 changes. The page offers
// no hook into its DOM, so the change is seen on the screen: bench/window_watch.py takes the X
// server's report of each drawing into the window and grabs it to see whether its pixels
// differ, so each figure includes the paint; the median time of one grab, measured in the same
// run, is printed beside it, and so is the product's share: from the stand-in writing the push
// to the socket, without the bench's own control call that asks for it. WATCH=poll finds the
// change by grabbing again and again instead, up to a grab late.
// Target: the product's share under 16 ms (one frame at 60 Hz).
//   tests/e2e/with-display node bench/realtime_status_app.mjs [build dir] [changes]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import readline from 'node:readline';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../tests/backend/server.js'));
const { settledPixels } = await import(path.join(here, '../tests/e2e/webui/desktop_window.mjs'));
const { startSignedInApp } = await import(path.join(here, '../tests/e2e/webui/signed_in_app.mjs'));
const { modelState } = await import(path.join(here, '../tests/backend/model/index.js'));

const exe = path.resolve(process.argv[2] || path.join(here, '../build'), 'bin/quellmoth');
const changes = Number(process.argv[3] || 200);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const now = () => performance.timeOrigin + performance.now();

// STAGES=1: the web UI's build (webui/dist, or WEBUI_DIST) is served from a copy with
// bench/page_marks.js loaded first, and each push is taken apart at the marks the page and the
// stand-in note on the way.
const stages = process.env.STAGES === '1';
let marked = null;
if (stages) {
  marked = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmoth-marked-ui-'));
  fs.cpSync(path.resolve(process.env.WEBUI_DIST || path.join(here, '../webui/dist')), marked, { recursive: true });
  fs.copyFileSync(path.join(here, 'page_marks.js'), path.join(marked, 'page_marks.js'));
  for (const doc of ['index.html', '_shell.html']) {
    const file = path.join(marked, doc);
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace('<head>', '<head><script src="/page_marks.js"></script>'));
  }
}

const backend = await startBackend({ lifetime: 900 });
const api = `http://127.0.0.1:${backend.port}`;
// When the stand-in has written each status push to the socket.
const pushed = [];
modelState(backend.state).store.publishListeners.add((message) => {
  if (message.type === 'project:status') pushed.push(now());
});
let app;
try {
  app = await startSignedInApp(exe, api, marked ? { QUELLMOTH_TEST_WEBUI_DIR: marked } : {});
  const { control, tab, win } = app;
  const { todos } = await control('model.dump');
  const todo = todos.find((t) => t.projectId === tab.projects[0] && !['DONE', 'ARCHIVED', 'DELETED'].includes(t.status));

  const watch = spawn('python3', [path.join(here, 'window_watch.py'), win], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: watch.stdout })[Symbol.asyncIterator]();
  const answer = async () => (await lines.next()).value.split(' ');

  const captures = [];
  const shown = [];
  const product = [];
  const rows = [];
  const statuses = ['DONE', todo.status];
  for (let i = 0; i < changes; i++) {
    await settledPixels(win);
    watch.stdin.write('arm\n');
    await answer();
    pushed.length = 0;
    const sent = now();
    await control('model.setTodoStatus', { todoId: todo.id, status: statuses[i % 2] });
    const [, seen, grab, grabs, first] = await answer();
    shown.push(Number(seen) - sent);
    product.push(Number(seen) - pushed[0]);
    captures.push(Number(grab));
    rows.push({ sent, pushed: pushed[0], seen: Number(seen), first: Number(first), grabs: Number(grabs) });
  }
  watch.stdin.end();
  if (stages) printStages(rows, await pageMarks(app.log, changes));
  const d = median(shown);
  const c = median(captures);
  console.log(`status change, stand-in push to window pixels (application): median ${d.toFixed(1)} ms over ${changes}`);
  console.log(`the product's share, from the push written to the socket: median ${median(product).toFixed(1)} ms (target < 16 ms, one frame at 60 Hz)`);
  const how = process.env.WATCH === 'poll' ? "the figure's resolution" : "confirming a change; the change is timed at the X server's report of the drawing";
  console.log(`reference, one grab of the window: median ${c.toFixed(2)} ms (${how})`);
  console.log(`ratio: ${(d / c).toFixed(2)}`);
} finally {
  await app?.stop();
  await backend.close();
  if (marked) fs.rmSync(marked, { recursive: true, force: true });
}

// The page's notes of the pushes, in their order, once all of them are on the application's output.
async function pageMarks(log, count) {
  const read = () => [...log().matchAll(/^TEST-REPORT page-marks (.*)$/gm)].map((m) => JSON.parse(m[1]));
  for (let i = 0; i < 100 && read().length < count; i++) await new Promise((r) => setTimeout(r, 100));
  return read();
}

function printStages(rows, marks) {
  if (marks.length !== rows.length) {
    console.log(`stages: ${marks.length} page notes for ${rows.length} pushes, not taken apart`);
    return;
  }
  const all = rows.map((r, i) => {
    const m = marks[i];
    const ahead = m.timers.filter((t) => t.start !== undefined && t.start < m.committed);
    return { ...r, ...m, ahead: ahead.length, aheadRan: ahead.reduce((sum, t) => sum + (t.end - t.start), 0) };
  });
  const line = (name, v, unit = 'ms') => console.log(`  ${name.padEnd(62)} ${median(v.filter(Number.isFinite)).toFixed(2).padStart(7)} ${unit}`);
  const stage = (name, from, to) => line(name, all.map((r) => r[to] - r[from]));
  console.log("stages, medians of each step (the page's marks have its clock's resolution, 1 ms in WebKit):");
  stage("bench: the stand-in's control call until the push is written", 'sent', 'pushed');
  stage("socket delivery to the page's message event", 'pushed', 'arrived');
  stage('message handler: parse, dispatch, cache patch', 'arrived', 'handled');
  stage("handler to React's commit (the views' notification, render)", 'handled', 'committed');
  line("  of which zero timers the handler set ran (ahead of the commit)", all.map((r) => r.aheadRan));
  line('  zero timers run ahead of the commit', all.map((r) => r.ahead), 'timers');
  stage('commit to the animation frame', 'committed', 'frame');
  stage("the frame's style, layout and paint", 'frame', 'painted');
  stage('painted to the first X drawing (compositing, the window)', 'painted', 'first');
  stage('first X drawing to the drawing that changed the pixels', 'first', 'seen');
  stage('product: push written to the pixels', 'pushed', 'seen');
  const extra = all.filter((r) => r.grabs > 1).length;
  console.log(`  changes confirmed by more than one grab: ${extra} of ${all.length}`);
}
