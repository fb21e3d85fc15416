// Show blocks and the snippet host against the stand-in, as a user meets them on a todo page: a
// snippet asks to run a command, a lazy image comes from the machine in two chunks, and the
// snippet's frame can reach neither the page's storage nor its native channel, even after it
// navigated itself away. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
import { signInWithEmail } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const CHUNK = 3_015_000;
const shots = process.env.QUELLMOTH_SCREENSHOTS;
// A 1x1 PNG; bytes after its end are ignored by image decoders, so it can be made any size.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

let h;
let page;
let seed;
before(async () => {
  h = await startHarness();
  const context = await h.browserContext();
  page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  seed = await h.control('show.seed');
  const big = Buffer.concat([PNG, Buffer.alloc(CHUNK + 500 - PNG.length, 0)]);
  await h.control('edge.files', { files: { 'charts/week.png': { b64: big.toString('base64') } } });
  await h.control('edge.commands', { answers: { 'df -h': { result: 'Filesystem Size\n/dev/sda1 100G' } } });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await page.goto(`${h.origin}/t/${seed.todoId}`);
});
after(async () => h?.close());

async function snippetFrame() {
  const el = page.locator('iframe[title="Weekly report"]');
  await el.waitFor({ timeout: scaled(30_000) });
  await el.scrollIntoViewIfNeeded();
  return until(async () => {
    const f = await (await el.elementHandle()).contentFrame();
    return f && (await f.locator('#run').count()) ? f : null;
  }, 'the snippet loaded');
}

test('a snippet asks for a command under "ask" and shows its output after approval; its lazy image comes in two chunks', { timeout: scaled(120_000) }, async () => {
  const frame = await snippetFrame();
  await until(async () => (await frame.locator('#chart').getAttribute('src'))?.startsWith('blob:'), 'the lazy image loaded');
  const reads = (await h.control('edge.reads')).reads.filter((r) => r.path === 'charts/week.png');
  assert.deepEqual(reads.map((r) => r.offset), [0, CHUNK]);
  assert.equal(reads[0].rootPath, '/home/nova/projects/launch');

  await frame.locator('#run').click();
  const dialog = page.getByRole('dialog', { name: 'Run shell command?' });
  await dialog.waitFor();
  assert.match(await dialog.textContent(), /df -h/);
  if (shots) await page.screenshot({ path: path.join(shots, 'snippet-ask-1280x800.png') });
  assert.equal((await h.control('edge.ran')).commands.length, 0);
  await dialog.getByRole('button', { name: 'Run' }).click();
  await until(async () => (await frame.locator('#out').textContent()).includes('/dev/sda1'), 'the output is shown');
  assert.deepEqual((await h.control('edge.ran')).commands.map((c) => [c.cmd, c.timeout]), [['df -h', 30]]);
  if (shots) {
    await page.screenshot({ path: path.join(shots, 'showblocks-1280x800.png') });
    await page.setViewportSize({ width: 800, height: 600 });
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(shots, 'showblocks-800x600.png') });
    await page.setViewportSize({ width: 1280, height: 800 });
  }
});

test('the snippet frame reaches neither the page storage nor the native channel, even after navigating itself', { timeout: scaled(120_000) }, async () => {
  await page.evaluate(() => {
    localStorage.setItem('isolation-probe', 'secret');
    window.__QUELLMOTH_IPC__ = { invoke: () => Promise.resolve('reached') };
  });
  const probe = () => {
    const tries = {
      origin: self.origin,
      storage: () => localStorage.getItem('isolation-probe'),
      parentStorage: () => window.parent.localStorage.getItem('isolation-probe'),
      parentIpc: () => typeof window.parent.__QUELLMOTH_IPC__,
      topDocument: () => window.top.document.title,
    };
    const out = { origin: tries.origin };
    for (const k of ['storage', 'parentStorage', 'parentIpc', 'topDocument']) {
      try {
        out[k] = `read: ${tries[k]()}`;
      } catch {
        out[k] = 'refused';
      }
    }
    return out;
  };
  const refused = { origin: 'null', storage: 'refused', parentStorage: 'refused', parentIpc: 'refused', topDocument: 'refused' };
  const frame = await snippetFrame();
  assert.deepEqual(await frame.evaluate(probe), refused);

  // The frame loads the application itself: still sandboxed, still opaque, and its calls go nowhere.
  const el = await page.locator('iframe[title="Weekly report"]').elementHandle();
  await frame.evaluate((url) => void (location.href = url), `${h.origin}/`);
  const away = await until(async () => {
    const f = await el.contentFrame();
    return f && f.url().startsWith(h.origin) ? f : null;
  }, 'the frame navigated');
  await away.waitForLoadState('domcontentloaded');
  assert.deepEqual(await away.evaluate(probe), refused);
  const before = (await h.control('edge.ran')).commands.length;
  await away.evaluate(() => window.parent.postMessage({ __type: 'todo-call', id: 'td1', action: 'exec', args: { cmd: 'id' } }, '*'));
  await page.waitForTimeout(500);
  assert.equal(await page.getByRole('dialog', { name: 'Run shell command?' }).count(), 0);
  assert.equal((await h.control('edge.ran')).commands.length, before);
});

test('a preview the page reaches directly opens in the side panel without a tunnel', { timeout: scaled(120_000) }, async () => {
  await page.goto(`${h.origin}/t/${seed.todoId}`);
  await page.getByRole('button', { name: 'Open in side panel' }).click();
  const address = page.getByLabel('Preview address');
  await until(async () => (await address.inputValue()) === `127.0.0.1:${seed.appPort}`, 'the viewer shows the local address').catch(async (e) => {
    const tunnels = (await h.control('preview.sessions')).sessions.length;
    throw new Error(`${e.message}: the address shows "${await address.inputValue()}", ${tunnels} tunnel(s) made`);
  });
  const frame = page.locator('iframe[title="Site preview"]');
  await until(async () => (await (await frame.elementHandle())?.contentFrame())?.locator('h1').count(), 'the fixture app loaded');
  assert.equal((await h.control('preview.sessions')).sessions.length, 0);
  if (shots) {
    await page.screenshot({ path: path.join(shots, 'preview-panel-1280x800.png') });
    await page.setViewportSize({ width: 800, height: 600 });
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(shots, 'preview-panel-800x600.png') });
    await page.setViewportSize({ width: 1280, height: 800 });
  }
  // Typing a relative path goes there from the current address.
  await address.fill('docs');
  await address.press('Enter');
  await until(async () => (await address.inputValue()) === `127.0.0.1:${seed.appPort}/docs`, 'the viewer went to docs').catch(async (e) => {
    throw new Error(`${e.message}: ${await address.inputValue()}`);
  });
});
