// The window title against the stand-in: the seeded user's agent names no folders, so its
// machine's own folder names the window, in a browser's document title and through the desktop
// application's window title; an open todo names it instead.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, startHarness, until } from './harness.mjs';
import { boardRow, signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const EMAIL = 'newcomer@quellmoth.test';

test('in a browser the document title follows the folder rule, then the open todo', { timeout: scaled(90_000) }, async () => {
  const page = await signedInPage(h, EMAIL);
  await until(async () => (await page.title()) === 'launch - Quellmoth', 'the title "launch - Quellmoth"');
  await boardRow(page.getByRole('main'), 'Compress the hero images').getByRole('link').click();
  await until(async () => (await page.title()) === 'Compress the hero images - Quellmoth', 'the title of the open todo');
  await page.goBack();
  await until(async () => (await page.title()) === 'launch - Quellmoth', 'the folder title again');
  await page.context().close();
});

test('in the desktop application the window is titled through set_title', { timeout: scaled(90_000) }, async () => {
  const { token } = await h.control('web.oneTimeToken', { email: EMAIL });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`], {
    contextOptions: { viewport: { width: 1280, height: 800 } },
  });
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
  const titles = () => page.evaluate(() => window.__fakeNative.calls.filter((c) => c.cmd === 'plugin:window|set_title').map((c) => c.args.value));
  await until(async () => (await titles()).at(-1) === 'launch - Quellmoth', 'set_title "launch - Quellmoth"');
  // Set once: the title changes only when its text does.
  assert.equal((await titles()).filter((t) => t === 'launch - Quellmoth').length, 1);
  await page.context().close();
});
