// A newcomer's desktop window draws the sign-in screen from the start document, before the
// application's code is in: the application's chunk is held back here to show it. The picture is
// the live screen's, and what the user does on it meanwhile (typing the address, Enter) carries
// over to the live dialog and signs in.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
// The first screen's chunk: the newcomer's sign-in screen, or the application's.
const APP_CHUNK = /\/assets\/(SignInStart|App)-[\w-]+\.js$/;

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

// A desktop page whose application chunk waits for the returned release; `theme` as stored by
// the settings.
async function heldDesktopPage({ theme = null } = {}) {
  let release;
  const held = new Promise((r) => (release = r));
  const page = await h.desktopPage(['--no-daemon'], {
    prepare: async (p) => {
      if (theme) await p.addInitScript((t) => localStorage.setItem('theme', t), theme);
      await p.route(APP_CHUNK, async (route) => route.continue(await held));
    },
  });
  await page.setViewportSize({ width: 1280, height: 800 });
  return { page, release };
}

// Pixels of two screenshots that differ by more than the rasteriser's own noise (a level or two
// of an edge's smoothing), decoded by the page.
function differingPixels(page, a, b) {
  return page.evaluate(
    async ([a, b]) => {
      const pixels = async (png) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const ctx = canvas.getContext('2d');
        ctx.drawImage(bitmap, 0, 0);
        return ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
      };
      const [x, y] = await Promise.all([pixels(a), pixels(b)]);
      if (x.length !== y.length) return Infinity;
      let differing = 0;
      for (let i = 0; i < x.length; i += 4) {
        if (Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2])) > 4) differing++;
      }
      return differing;
    },
    [a.toString('base64'), b.toString('base64')],
  );
}

const dialogOf = (page) => page.getByRole('dialog', { name: 'Quellmoth' });
const standIns = (page) => page.locator('#presign').count();

test("desktop: the start document's sign-in screen is the live one's picture, and gives way to it", { timeout: scaled(120_000) }, async () => {
  for (const theme of ['light', 'dark']) {
    const { page, release } = await heldDesktopPage({ theme });
    await dialogOf(page).waitFor();
    assert.equal(await standIns(page), 1);
    await shoot(page, `start-screen-held-${theme}`);
    await page.setViewportSize({ width: 1280, height: 800 });
    const drawn = await page.screenshot();
    release(undefined);
    await page.waitForFunction(() => !document.getElementById('presign'));
    await dialogOf(page).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 1);
    assert.equal(await differingPixels(page, drawn, await page.screenshot()), 0, `${theme}: the live sign-in screen looks different from the one drawn first`);
    await page.context().close();
  }
});

test('desktop: an address typed and sent on the first screen before the code is in signs in', { timeout: scaled(120_000) }, async () => {
  const { page, release } = await heldDesktopPage();
  const dialog = dialogOf(page);
  const email = dialog.getByRole('textbox', { name: 'Email address' });
  await email.waitFor();
  // The field has the focus by itself, as in the live dialog.
  assert.equal(await email.evaluate((el) => el === document.activeElement), true);
  await page.keyboard.type(SEED_EMAIL);
  await page.keyboard.press('Enter');
  assert.equal(await standIns(page), 1, 'the start document submitted its form');
  release(undefined);
  await page.getByText(`Enter the 6-digit code sent to ${SEED_EMAIL}`).waitFor({ timeout: scaled(15_000) });
  assert.equal(await standIns(page), 0);
  const { code } = await h.control('web.otp', { email: SEED_EMAIL });
  await page.keyboard.type(code);
  await dialog.waitFor({ state: 'detached', timeout: scaled(20_000) });
  await page.context().close();
});
