// A file dragged from another application's window onto the composer of the real desktop
// application (under Xvfb, signed in to the stand-in) becomes an attachment: the web UI reads
// the dropped path through the file-system plugin and uploads it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { floatingSpots, startSignedInApp, startWindowManager, until } from '../webui/signed_in_app.mjs';
import { settledPixels, windowGeometry, windowPixels, xdotool } from '../webui/desktop_window.mjs';
import { EXE } from '../bridge/harness.js';
import { scaled } from '../slowdown.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));
const PEER = process.env.QM_DESKTOP_PEER;

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

test('a file dragged from the desktop onto the composer is uploaded as its attachment', { timeout: scaled(200_000) }, async (t) => {
  assert.ok(PEER, 'QM_DESKTOP_PEER names the drag source');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'composer-drop-'));
  const file = path.join(tmp, "q3 report's notes.md");
  const content = '# Notes\n\nDropped from the desktop.\n';
  fs.writeFileSync(file, content);

  await startWindowManager(t);

  const backend = await startBackend({ lifetime: 200 });
  t.after(() => backend.close());
  const api = `http://127.0.0.1:${backend.port}`;
  const app = await startSignedInApp(EXE, api);
  t.after(() => app.stop());
  await settledPixels(app.win);

  let sourceOut = '';
  const source = spawn(PEER, ['drag', file], { stdio: ['ignore', 'pipe', 'pipe'] });
  t.after(() => source.kill());
  source.stdout.on('data', (d) => (sourceOut += d));
  await until(() => sourceOut.includes('drag-source ready'), 20_000, 'drag source');
  const src = await until(() => {
    try {
      return xdotool('search', '--onlyvisible', '--name', '^Drag Source$').split('\n')[0];
    } catch {
      return null;
    }
  }, 20_000, 'drag source window');
  await pause(300);
  const s = windowGeometry(src);
  // The board's composer: the prompt dock in the middle of the board's foot.
  const [tx, ty] = floatingSpots(app.win).composer;
  xdotool('mousemove', String(s.X + s.WIDTH / 2), String(s.Y + s.HEIGHT / 2), 'mousedown', '1');
  for (let i = 0; i < 5; i++) {
    xdotool('mousemove_relative', '--', '4', '4');
    await pause(50);
  }
  for (let step = 1; step <= 10; step++) {
    const x = s.X + s.WIDTH / 2 + ((tx - s.X - s.WIDTH / 2) * step) / 10;
    const y = s.Y + s.HEIGHT / 2 + ((ty - s.Y - s.HEIGHT / 2) * step) / 10;
    xdotool('mousemove', String(Math.round(x)), String(Math.round(y)));
    await pause(50);
  }
  xdotool('mousemove_relative', '--', '3', '3');
  await pause(200);
  xdotool('mouseup', '1');

  const uploaded = await until(
    async () => (await app.control('attachments.list')).attachments.find((a) => a.originalName === path.basename(file)),
    30_000,
    `the dropped file's upload\n${app.log()}`,
  );
  assert.equal(uploaded.fileSize, Buffer.byteLength(content));
  assert.equal(uploaded.mimeType, 'text/markdown');
  assert.equal(uploaded.sha256, crypto.createHash('sha256').update(content).digest('hex'));
  if (process.env.QUELLMOTH_SCREENSHOTS) {
    await settledPixels(app.win);
    fs.writeFileSync(path.join(process.env.QUELLMOTH_SCREENSHOTS, 'composer-desktop-drop.ppm'), windowPixels(app.win));
  }
});
