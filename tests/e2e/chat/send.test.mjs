// Sending in a todo's chat of the real desktop application (under Xvfb, signed in to the
// stand-in) after an agent turn has streamed into it: each message the user sends stays in view
// at the foot of the chat, as it does before any stream.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';
import { startSignedInApp, until } from '../webui/signed_in_app.mjs';
import { settledPixels, windowGeometry, xdotool } from '../webui/desktop_window.mjs';
import { EXE, controller } from '../bridge/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));
const shots = process.env.QUELLMOTH_SCREENSHOTS;

// Where the chat's rows stand in a capture of the window (a P6 PPM, 8 or 16 bits a sample), in
// window pixels: the lowest line of the agent's text (dark text in the left half of the column)
// and the user's bubbles (runs of rows with white in the right half), between the todo's header
// and the composer.
function chatRows(ppm, { top, bottom }) {
  const header = ppm.subarray(0, 64).toString('latin1').match(/^P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s/);
  assert.ok(header, 'a P6 capture');
  const [w, , max] = header.slice(1).map(Number);
  const bytes = max > 255 ? 2 : 1;
  const start = header[0].length;
  const sample = (i) => (bytes === 2 ? ppm.readUInt16BE(i) : ppm[i]);
  const at = (x, y) => {
    const i = start + (y * w + x) * 3 * bytes;
    return [sample(i), sample(i + bytes), sample(i + 2 * bytes)];
  };
  let agentBottom = -1;
  const bubbles = [];
  let run = null;
  for (let y = top; y < bottom; y++) {
    for (let x = Math.round(w * 0.1); x < Math.round(w * 0.5); x++) {
      if (at(x, y).every((c) => c < max * 0.43)) {
        agentBottom = y;
        break;
      }
    }
    let white = 0;
    for (let x = Math.round(w * 0.55); x < Math.round(w * 0.92); x++) white += at(x, y).every((c) => c === max) ? 1 : 0;
    if (white >= 40) {
      run ??= { top: y, bottom: y };
      run.bottom = y;
    } else if (run) {
      if (run.bottom - run.top >= 16) bubbles.push(run);
      run = null;
    }
  }
  if (run && run.bottom - run.top >= 16) bubbles.push(run);
  return { agentBottom, bubbles };
}

function save(ppm, name) {
  if (!shots) return;
  execFileSync('convert', ['ppm:-', path.join(shots, `${name}.png`)], { input: ppm });
}

test('messages sent after a streamed turn stay in view in the desktop application', { timeout: 300_000 }, async (t) => {
  const backend = await startBackend({ lifetime: 300 });
  t.after(() => backend.close());
  const api = `http://127.0.0.1:${backend.port}`;
  const control = controller(api);
  const { ids } = await control('board.addTodos', { count: 1, prefix: 'Plan the launch' });
  const todoId = ids[0];
  // A conversation before the stream: the todo is read with its messages listed.
  await control('chat.addTurns', { todoId, count: 2 });

  const app = await startSignedInApp(EXE, api);
  t.after(() => app.stop());
  await settledPixels(app.win);
  const opened = await control('frontend.callAgent', { functionName: 'control_set', args: { control: 'todo.open', target: todoId, value: true }, ms: 30_000 });
  assert.equal(opened.success, true, `the todo opens: ${opened.error}\n${app.log()}`);
  await until(async () => (await control('frontend.tabs')).tabs.some((tab) => tab.todos?.includes(todoId)), 60_000, 'the page subscribed to the todo');
  save(await settledPixels(app.win), 'chat-opened');

  await control('chat.streamTurn', { todoId, chunks: 150 });
  save(await settledPixels(app.win), 'chat-streamed');
  const geo = windowGeometry(app.win);
  const sends = async () => (await control('web.calls')).calls.filter((c) => c.path === 'todo.addMessage' && !c.error);
  xdotool('mousemove', '--sync', String(geo.X + Math.round(geo.WIDTH / 2)), String(geo.Y + geo.HEIGHT - 110));
  xdotool('click', '1');
  // Between the todo's header and the composer (its top edge 160 px above the window's foot).
  const chat = { top: 140, bottom: geo.HEIGHT - 165 };
  const before = chatRows(await settledPixels(app.win), chat);
  assert.ok(before.agentBottom > 0, `the streamed turn is in view: ${JSON.stringify(before)}`);
  for (const [i, text] of ['First after the stream', 'Second after the stream'].entries()) {
    xdotool('type', '--delay', '20', text);
    xdotool('key', 'Return');
    await until(async () => (await sends()).length === i + 1, 30_000, `the message "${text}" sent`);
    // The sent messages stand below the streamed turn, the last one in view above the composer.
    const rows = await until(async () => {
      const got = chatRows(await settledPixels(app.win), chat);
      return got.bubbles.filter((b) => b.top > got.agentBottom).length === i + 1 ? got : null;
    }, 30_000, `message ${i + 1} below the streamed turn`).catch(async (e) => {
      const ppm = await settledPixels(app.win);
      save(ppm, `chat-sent-${i + 1}-failed`);
      throw new Error(`${e.message}: ${JSON.stringify(chatRows(ppm, chat))}`);
    });
    assert.ok(rows.bubbles.at(-1).bottom < chat.bottom, `in view: ${JSON.stringify(rows)}`);
    save(await settledPixels(app.win), `chat-sent-${i + 1}`);
  }
  assert.deepEqual((await sends()).map((c) => c.input.content), ['First after the stream', 'Second after the stream']);
});
