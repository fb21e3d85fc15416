// The desktop shell's services in Chromium. The update toast has the stand-in's update feed as
// its peer: the page's native updater is played by this test, which reads the feed and streams
// the package from the stand-in as the application's updater does, relaying the progress. The
// window chrome's presses reach the window plugin's commands.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { scaled, shoot, startHarness } from './harness.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const CURRENT = '0.9.63';
const newer = (a, b) => a.split('.').map(Number).reduce((d, x, i) => d || x - Number(b.split('.')[i]), 0) > 0;
const shots = process.env.QUELLMOTH_SCREENSHOTS;
const shot = async (page, name) => shots && page.screenshot({ path: path.join(shots, `${name}.png`) });

// The updater's two commands, answered from the stand-in's feed; the restart is recorded.
async function nativeUpdater(page) {
  const updates = new Map();
  let gate = Promise.resolve();
  const state = { release: () => undefined };
  await page.exposeFunction('__updaterCheck', async () => {
    const feed = await (await fetch(`${h.api}/latest/latest.json`)).json();
    if (!newer(feed.version, CURRENT)) return null;
    const rid = updates.size + 1;
    updates.set(rid, feed.platforms['linux-x86_64']);
    return { rid, currentVersion: CURRENT, version: feed.version, date: feed.pub_date, body: feed.notes };
  });
  await page.exposeFunction('__updaterInstall', async (rid) => {
    const entry = updates.get(rid);
    const res = await fetch(entry.url);
    const length = res.headers.get('content-length');
    const emit = (e) => page.evaluate((ev) => window.__fakeNative.emit('updater-download', ev), e);
    await emit({ event: 'Started', contentLength: length === null ? null : Number(length) });
    let first = true;
    for await (const chunk of res.body) {
      await emit({ event: 'Progress', chunkLength: chunk.length });
      // Held after the first piece, so the test sees the progress on screen.
      if (first) await gate;
      first = false;
    }
    await emit({ event: 'Finished' });
    return null;
  });
  await page.addInitScript(() => {
    const ipc = window.__QUELLMOTH_IPC__;
    const inner = ipc.invoke.bind(ipc);
    window.__restarts = 0;
    const answers = {
      'plugin:updater|check': async () => {
        const update = await window.__updaterCheck();
        window.__checks = (window.__checks ?? 0) + 1;
        return update;
      },
      'plugin:updater|download_and_install': (a) => window.__updaterInstall(a.rid),
      'plugin:process|restart': () => {
        window.__restarts++;
        return new Promise(() => undefined);
      },
      'plugin:window|is_maximized': () => false,
    };
    ipc.invoke = (cmd, args = {}) => (answers[cmd] ? answers[cmd](args) : inner(cmd, args));
  });
  return {
    hold() {
      gate = new Promise((r) => (state.release = r));
    },
    release: () => state.release(),
  };
}

test('the stand-in offers 0.9.64: the toast stays, shows the download, then restarts', { timeout: scaled(90_000) }, async () => {
  await h.control('updates.set', { package: 'good', mode: 'file', available: true });
  const { token } = await h.control('web.oneTimeToken', { email: 'update@example.com' });
  let updater;
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`], {
    prepare: async (p) => {
      updater = await nativeUpdater(p);
    },
    contextOptions: { viewport: { width: 1280, height: 800 } },
  });
  const toast = page.locator('[data-slot="toast"]', { hasText: 'Update available' });
  await toast.waitFor({ timeout: scaled(20_000) });
  await toast.getByText('Version 0.9.64 is ready to install.').waitFor();
  await page.keyboard.press('Escape');
  assert.equal(await toast.count(), 1, 'Escape leaves it');
  await shoot(page, 'update-available');

  updater.hold();
  await toast.getByRole('button', { name: 'Download & install' }).click();
  const progress = page.getByRole('progressbar', { name: 'Downloading v0.9.64' });
  await progress.waitFor();
  const size = fs.statSync(new URL('../../tests/backend/fixtures/updates/quellmoth-update.tar.gz', import.meta.url)).size;
  const shown = Number(await progress.getAttribute('aria-valuenow'));
  assert.ok(shown >= 0 && shown <= 99, `at most 99 before the end, got ${shown} of a ${size}-byte package`);
  await shot(page, 'update-downloading-1280x800');
  updater.release();
  await page.getByText('Update ready').waitFor();
  await page.getByText('Restarting…').waitFor();
  await shot(page, 'update-restarting-1280x800');
  await page.waitForFunction(() => window.__restarts === 1, null, { timeout: scaled(10_000) });
  const feedReads = (await h.control('updates.requests')).requests.filter((r) => r === '/latest/latest.json');
  assert.equal(feedReads.length, 1, 'one check per run');
  await page.context().close();
});

test('nothing newer on the feed: no toast', { timeout: scaled(60_000) }, async () => {
  await h.control('updates.set', { available: false });
  const { token } = await h.control('web.oneTimeToken', { email: 'current@example.com' });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`], { prepare: nativeUpdater });
  await page.getByRole('group', { name: 'Signed in as current@example.com' }).waitFor({ timeout: scaled(20_000) });
  await page.waitForFunction(() => window.__checks === 1, null, { timeout: scaled(20_000) });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal(await page.locator('[data-slot="toast"]', { hasText: 'Update available' }).count(), 0);
  await page.context().close();
});

// Under the sign-in dialog, which is modal: the chrome must still answer, or a frameless window
// could not be moved or closed before signing in.
test('under a modal dialog the drag strip starts a window drag, a double click toggles maximize, Close closes', { timeout: scaled(60_000) }, async () => {
  await h.control('updates.set', { available: false });
  const page = await h.desktopPage(['--no-daemon'], { prepare: nativeUpdater, contextOptions: { viewport: { width: 1280, height: 800 } } });
  await page.locator('.window-drag-strip').waitFor();
  const chrome = async () =>
    page.evaluate(() => window.__fakeNative.calls.map((c) => c.cmd).filter((c) => /^plugin:window\|(start_dragging|toggle_maximize|close)$/.test(c)));
  await page.mouse.click(400, 12);
  await page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.cmd === 'plugin:window|start_dragging'));
  await page.mouse.dblclick(400, 12);
  await page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.cmd === 'plugin:window|toggle_maximize'));
  assert.deepEqual(await chrome(), ['plugin:window|start_dragging', 'plugin:window|start_dragging', 'plugin:window|toggle_maximize']);
  await page.getByRole('dialog', { name: 'Quellmoth' }).waitFor();
  // The dialog hides the rest of the page from assistive technology, so by its class here.
  await page.locator('.window-button-close').click();
  await page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.cmd === 'plugin:window|close'));
  await page.context().close();
});
