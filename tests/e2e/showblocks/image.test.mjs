// An image an agent showed, clicked in the chat of the real desktop application (under Xvfb,
// signed in to the stand-in), opens the file preview inside the application: the image is drawn
// large in a dialog over the page, and no address goes to the system browser (a recording
// browser is the desktop's default for web links, so a hand-off would be seen).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startSignedInApp, until } from '../webui/signed_in_app.mjs';
import { settledPixels, windowGeometry, xdotool } from '../webui/desktop_window.mjs';
import { EXE, controller } from '../bridge/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));

// A colour the application never draws, so its pixels on screen are the image's.
const COLOUR = [0x12, 0xc8, 0x5a];
const IMAGE = { width: 1200, height: 240 };

// A desktop whose default handler for web links records what it is given.
function recordingBrowser(dir) {
  const log = path.join(dir, 'opened.log');
  const browser = path.join(dir, 'browser');
  fs.writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${log}'\n`, { mode: 0o755 });
  const data = path.join(dir, 'data');
  const config = path.join(dir, 'config');
  fs.mkdirSync(path.join(data, 'applications'), { recursive: true });
  fs.mkdirSync(config, { recursive: true });
  fs.writeFileSync(
    path.join(data, 'applications', 'qm-recording-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  fs.writeFileSync(path.join(config, 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/http=qm-recording-browser.desktop\nx-scheme-handler/https=qm-recording-browser.desktop\n');
  const env = { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config };
  return { env, opened: () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : []) };
}

// The pixels of the colour in a PPM capture (8 or 16 bits a sample): their count and bounding box.
function colourArea(ppm) {
  const header = ppm.subarray(0, 64).toString('latin1').match(/^P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s/);
  assert.ok(header, `a P6 capture: ${JSON.stringify(ppm.subarray(0, 24).toString('latin1'))}`);
  const [w, h, max] = header.slice(1).map(Number);
  const bytes = max > 255 ? 2 : 1;
  const start = header[0].length;
  let count = 0;
  let left = w, right = -1, top = h, bottom = -1;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = start + (y * w + x) * 3 * bytes;
      if (ppm[i] !== COLOUR[0] || ppm[i + bytes] !== COLOUR[1] || ppm[i + 2 * bytes] !== COLOUR[2]) continue;
      count++;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  return { count, left, top, width: right - left + 1, height: bottom - top + 1, windowWidth: w };
}

test('an image block clicked in the desktop application opens its file preview there', { timeout: 300_000 }, async (t) => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'image-preview-'));
  t.after(() => fs.rmSync(tmp, { recursive: true, force: true }));
  const desktop = recordingBrowser(tmp);
  // The recording browser is what the desktop would hand a web link to.
  const handler = execFileSync('gio', ['mime', 'x-scheme-handler/https'], { env: { ...process.env, ...desktop.env }, encoding: 'utf8' });
  assert.match(handler, /Default application .*: qm-recording-browser\.desktop/);

  const png = execFileSync('convert', ['-size', `${IMAGE.width}x${IMAGE.height}`, `xc:rgb(${COLOUR.join(',')})`, 'png:-']);
  const backend = await startBackend({ lifetime: 200 });
  t.after(() => backend.close());
  const api = `http://127.0.0.1:${backend.port}`;
  const control = controller(api);
  const { ids } = await control('board.addTodos', { count: 1, prefix: 'Chart the signups' });
  const todoId = ids[0];
  const shown = await control('show.file', { todoId, title: 'Signups chart', filename: 'signups.png', mime: 'image/png', b64: png.toString('base64') });

  const app = await startSignedInApp(EXE, api, desktop.env);
  t.after(() => app.stop());
  await settledPixels(app.win);
  const answer = await control('frontend.callAgent', { functionName: 'control_set', args: { control: 'todo.open', target: todoId, value: true }, ms: 30_000 });
  assert.equal(answer.success, true, `the todo opens: ${answer.error}\n${app.log()}`);

  // The image as the chat draws it, once the page has settled.
  const inline = await until(async () => {
    const area = colourArea(await settledPixels(app.win));
    return area.count > 2_000 ? area : null;
  }, 120_000, `the shown image in the chat\n${app.log()}`);
  const geo = windowGeometry(app.win);
  // The dialog's backdrop dims the chat, so the colour left on screen is the preview's own image,
  // elsewhere than the chat's and centred in the window.
  const centred = (area) => Math.abs(area.left + area.width / 2 - area.windowWidth / 2) < 24;
  const preview = (area) => area.count > 2_000 && Math.abs(area.left - inline.left) + Math.abs(area.top - inline.top) > 20 && centred(area);
  let large = null;
  for (let attempt = 1; !large; attempt++) {
    xdotool('mousemove', '--sync', String(geo.X + inline.left + Math.round(inline.width / 2)), String(geo.Y + inline.top + Math.round(inline.height / 2)));
    xdotool('click', '1');
    try {
      large = await until(async () => {
        const area = colourArea(await settledPixels(app.win));
        return preview(area) ? area : null;
      }, 15_000, 'the file preview');
    } catch (e) {
      if (attempt === 3) throw new Error(`${e.message} after ${attempt} clicks on the image at ${JSON.stringify(inline)}\n${app.log()}`);
    }
  }
  // Drawn whole: a solid rectangle at the image's own proportions, once the dialog has finished
  // coming in (on a busy machine its first frames show the image part way).
  const first = large;
  large = await until(async () => {
    const area = colourArea(await settledPixels(app.win));
    return preview(area) && area.count >= area.width * area.height * 0.98 ? area : null;
  }, 20_000, `whole preview (first seen as ${JSON.stringify(first)})`);
  assert.ok(Math.abs(large.width / large.height - IMAGE.width / IMAGE.height) < 0.1, JSON.stringify(large));
  // The floating layout centres the chat, and its image with it: the preview tells itself apart
  // by its own size and place, drawn in the dialog's width rather than the chat's.
  assert.ok(large.width !== inline.width && Math.abs(large.top - inline.top) > 20, `the chat's image is not where the preview is: ${JSON.stringify({ inline, large })}`);
  if (process.env.QUELLMOTH_SCREENSHOTS) fs.writeFileSync(path.join(process.env.QUELLMOTH_SCREENSHOTS, 'image-preview-desktop.ppm'), await settledPixels(app.win));

  // Escape closes it and the chat is back as it was.
  xdotool('key', 'Escape');
  await until(async () => {
    const area = colourArea(await settledPixels(app.win));
    return area.count === inline.count && area.left === inline.left && area.top === inline.top;
  }, 20_000, 'the chat without the preview');
  assert.deepEqual(desktop.opened(), [], 'nothing went to the system browser');
  assert.ok(shown.attachmentId);
});
