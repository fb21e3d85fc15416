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
  await settledPixels(app.win);
  assert.equal(await billingAsked(), false, 'the board alone does not ask for invoices');

  // "Account" is the footer's row above "TODO Registry" and "Downloads", over the user row.
  const geo = windowGeometry(app.win);
  xdotool('mousemove', '--sync', String(geo.X + 44), String(geo.Y + geo.HEIGHT - 141));
  xdotool('click', '1');
  await settledPixels(app.win);
  // The menu opens above the row (there is no room below it): Plan, Billing, Usage, Team, Coupon
  // from the top, so "Billing" is the second item, 126 px above the row.
  xdotool('mousemove', '--sync', String(geo.X + 44), String(geo.Y + geo.HEIGHT - 267));
  xdotool('click', '1');
  await until(billingAsked, 30_000, `the billing page's invoices request\n${app.log()}`);
  const paths = new Set((await calls()).map((c) => c.path));
  assert.ok(paths.has('billing.getTransactions') && paths.has('billing.getPaymentMethods'), 'the whole billing page loads');
});
