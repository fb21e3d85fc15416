// The real desktop application (under Xvfb, signed in to the stand-in): the sidebar's "Account"
// menu leads to the billing page, which then asks the service for the invoices only it shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startSignedInApp, until } from '../webui/signed_in_app.mjs';
import { settledPixels, windowGeometry, xdotool } from '../webui/desktop_window.mjs';
import { EXE } from '../bridge/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));

test('the sidebar’s account menu opens the billing page in the desktop application', { timeout: 150_000 }, async (t) => {
  const backend = await startBackend({ lifetime: 150 });
  t.after(() => backend.close());
  const api = `http://127.0.0.1:${backend.port}`;
  const app = await startSignedInApp(EXE, api);
  t.after(() => app.stop());
  const calls = async () => (await app.control('web.calls')).calls;
  const billingAsked = async () => (await calls()).some((c) => c.path === 'billing.getInvoices');
  // The sidebar's user row asks for the plan: from then on the footer is in its place.
  await until(async () => (await calls()).some((c) => c.path === 'billing.getSubscription'), 30_000, `the sidebar's plan request\n${app.log()}`);
  await settledPixels(app.win);
  assert.equal(await billingAsked(), false, 'the board alone does not ask for invoices');

  // "Account" is the footer's row above "TODO Registry", the PC toggle and "Downloads", over the
  // user row. The menu opens below the row: Plan, Billing, Usage, Team, Coupon from the top, so
  // "Billing" is the second item, 67 px below the row. A press that landed while the page was
  // still laying out is tried again, a bounded number of times.
  const geo = windowGeometry(app.win);
  const click = async (dy) => {
    xdotool('mousemove', '--sync', String(geo.X + 44), String(geo.Y + geo.HEIGHT - dy));
    xdotool('click', '1');
    await settledPixels(app.win);
  };
  for (let attempt = 1; ; attempt++) {
    await click(196);
    await click(129);
    try {
      await until(billingAsked, 10_000, 'the billing page');
      break;
    } catch {
      if (attempt === 3) throw new Error(`the billing page's invoices request after ${attempt} tries\n${app.log()}`);
      xdotool('key', 'Escape');
    }
  }
  const paths = new Set((await calls()).map((c) => c.path));
  assert.ok(paths.has('billing.getTransactions') && paths.has('billing.getPaymentMethods'), 'the whole billing page loads');
});
