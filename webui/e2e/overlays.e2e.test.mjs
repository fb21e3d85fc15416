// What floats over the screens keeps clear of their controls: toasts over the board and over the
// settings dialog, and the assistant's open panel beside the board's composer, at the wide and the
// small size. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
let userId;
before(async () => {
  h = await startHarness();
  userId = (await h.control('model.seed')).users.find((u) => u.email === 'newcomer@quellmoth.test').id;
});
after(async () => h?.close());

// A notice from the service, once the page's connection is up to hear it.
const notify = (title, message, severity = 'warning') =>
  until(async () => (await h.control('model.push', { userId, message: { type: 'NOTIFY', payload: { title, message, severity } } })).delivered > 0 || null, 'the notice delivered');

// The reachable controls (in the open modal dialog when there is one: a Radix dialog hides the
// page behind it) that a shown toast covers.
const coveredByToasts = (page) =>
  page.evaluate(() => {
    const toasts = [...document.querySelectorAll('[data-slot="toast"]')].map((t) => t.getBoundingClientRect());
    const modal = [...document.querySelectorAll('[role="dialog"][aria-modal="true"]')].at(-1);
    const scope = modal ?? document;
    const hits = [];
    for (const el of scope.querySelectorAll('button, a[href], input, textarea, select, [role="tab"], [role="switch"]')) {
      if (el.closest('[data-slot="toast-viewport"], [aria-hidden="true"], [inert]')) continue;
      const r = el.getBoundingClientRect();
      if (!r.width || !r.height) continue;
      if (toasts.some((t) => t.left < r.right && r.left < t.right && t.top < r.bottom && r.top < t.bottom)) hits.push(el.getAttribute('aria-label') || el.textContent.trim().slice(0, 30));
    }
    return { toasts: toasts.length, hits };
  });

// What the toasts cover once they have had a moment to move out of the way of what opened or
// loaded under them.
async function clearOfToasts(page) {
  let seen = await coveredByToasts(page);
  const deadline = Date.now() + scaled(3_000);
  while (Date.now() < deadline && seen.hits.length > 0) {
    await page.waitForTimeout(100);
    seen = await coveredByToasts(page);
  }
  return seen;
}

for (const [width, height] of [
  [1280, 800],
  [800, 600],
]) {
  test(`at ${width}x${height} toasts cover no control of the board or of the settings dialog, whose close button still works`, { timeout: scaled(120_000) }, async () => {
    const page = await signedInPage(h, 'newcomer@quellmoth.test');
    await page.setViewportSize({ width, height });
    // An error stays 10 s: it is still there, above the next one, when the dialog opens, as a
    // notice of 4 s is on a busy machine.
    await notify('Deploy finished', 'The landing page is live.', 'error');
    await page.getByText('The landing page is live.', { exact: true }).waitFor();
    let seen = await clearOfToasts(page);
    assert.equal(seen.toasts, 1);
    assert.deepEqual(seen.hits, [], 'controls under the toast on the board');
    // The header's buttons at the top right stay usable.
    await page.getByRole('button', { name: 'Account menu' }).click({ trial: true, timeout: scaled(5_000) });
    if (width === 1280) await shoot(page, 'toast-board');

    await chooseInMenu(page, 'button', 'Settings');
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.waitFor();
    await notify('Payment failed', 'Your card was declined.', 'error');
    await page.getByText('Your card was declined.', { exact: true }).waitFor();
    seen = await clearOfToasts(page);
    assert.ok(seen.toasts >= 1);
    assert.deepEqual(seen.hits, [], 'controls of the dialog under the toasts');
    if (width === 1280) await shoot(page, 'toast-settings');
    await dialog.getByRole('button', { name: 'Close' }).click({ timeout: scaled(5_000) });
    await dialog.waitFor({ state: 'detached' });
    await page.context().close();
  });
}

test("the assistant's open panel leaves the board composer's Send clear, at both sizes", { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  const send = page.locator('.prompt-dock').getByRole('button', { name: 'Send' });
  await send.waitFor();
  await page.getByRole('button', { name: 'Talk to Corvane' }).click();
  const panel = page.getByRole('region', { name: 'Corvane' });
  await panel.waitFor();
  // The panel grows upwards while the session starts (its status line comes last): a click on
  // Close then could land where the button was a moment before.
  await until(async () => panel.getByRole('textbox', { name: 'Message Corvane' }).isEnabled(), 'the assistant started');
  await panel.getByRole('status').waitFor();
  for (const [width, height] of [
    [1280, 800],
    [800, 600],
  ]) {
    await page.setViewportSize({ width, height });
    // The composer moves aside once the panel is drawn: Send can be clicked, not covered.
    await send.click({ trial: true, timeout: scaled(10_000) });
    const [s, p] = [await send.boundingBox(), await panel.boundingBox()];
    const apart = s.x + s.width <= p.x || p.x + p.width <= s.x || s.y + s.height <= p.y || p.y + p.height <= s.y;
    assert.ok(apart, `Send ${JSON.stringify(s)} and the panel ${JSON.stringify(p)} overlap at ${width}x${height}`);
    if (shots) await page.screenshot({ path: path.join(shots, `corvane-open-${width}x${height}.png`) });
  }
  // Closed again, the composer takes its place in the middle back.
  await page.setViewportSize({ width: 1280, height: 800 });
  const centre = async () => {
    const b = await page.locator('.prompt-dock').boundingBox();
    return b.x + b.width / 2;
  };
  const middle = await page.locator('.prompt-dock').evaluate((e) => {
    const b = e.parentElement.getBoundingClientRect();
    return b.left + b.width / 2;
  });
  assert.ok(Math.abs((await centre()) - middle) > 20, 'beside the open panel the composer is off the middle');
  await panel.getByRole('button', { name: 'Close Corvane' }).click();
  await panel.waitFor({ state: 'detached' });
  await page.waitForFunction((m) => {
    const b = document.querySelector('.prompt-dock').getBoundingClientRect();
    return Math.abs(b.left + b.width / 2 - m) < 2;
  }, middle, { timeout: scaled(10_000) });
  await page.context().close();
});
