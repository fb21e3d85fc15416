// The assistant listens in the real desktop application (under Xvfb, signed in to the
// stand-in): "Talk to Corvane" starts the native offline recogniser, which hears a recorded
// utterance in place of the microphone (its test hook), and the words reach the assistant as
// the user's turn, which goes to the language model.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startSignedInApp, until } from '../webui/signed_in_app.mjs';
import { settledPixels, windowGeometry, xdotool } from '../webui/desktop_window.mjs';
import { EXE } from '../bridge/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));
const utterance = path.join(here, '../../vectors/open-the-billing-page.wav');

test('a heard utterance becomes the assistant’s user turn in the desktop application', { timeout: 280_000 }, async (t) => {
  const backend = await startBackend({ lifetime: 280 });
  t.after(() => backend.close());
  const api = `http://127.0.0.1:${backend.port}`;
  const app = await startSignedInApp(EXE, api, { QUELLMOTH_SPEECH_TEST_WAV: utterance });
  t.after(() => app.stop());
  const calls = async () => (await app.control('web.calls')).calls;
  // The launcher is enabled once the board's project and the API key are in.
  await until(async () => (await calls()).some((c) => c.path === 'apiKey.getDefault'), 60_000, `the API key request\n${app.log()}`);
  await settledPixels(app.win);

  // "Talk to Corvane" sits at the board's lower right corner; the panel that opens in its place
  // changes the window. A press that landed while the page still laid out is tried again, a
  // bounded number of times.
  const heard = async () => {
    const llm = (await app.control('corvane.calls')).llm;
    return llm.find((c) => c.messages.some((m) => m.role === 'user' && /billing page/.test(m.content)));
  };
  const geo = windowGeometry(app.win);
  // The pointer rests on the launcher first, so that its hover look is not taken for the panel.
  xdotool('mousemove', '--sync', String(geo.X + geo.WIDTH - 87), String(geo.Y + geo.HEIGHT - 76));
  for (let attempt = 1; ; attempt++) {
    const before = await settledPixels(app.win);
    xdotool('click', '1');
    if (!(await settledPixels(app.win)).equals(before)) break;
    if (attempt === 3) throw new Error(`the assistant did not open after ${attempt} presses\n${app.log()}`);
  }
  // Loading the model and decoding on a loaded two-core machine take a while.
  await until(heard, 150_000, `the heard turn at the language model\n${app.log()}`);
  const turn = await heard();
  const user = turn.messages.filter((m) => m.role === 'user').map((m) => m.content);
  assert.deepEqual(user, ['open the billing page']);
});
