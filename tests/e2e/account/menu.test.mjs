// The real desktop application (under Xvfb, signed in to the stand-in): the top bar's "Account"
// menu leads to the billing page, which then asks the service for the invoices only it shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { clickAt, floatingSpots, startSignedInApp, until } from '../webui/signed_in_app.mjs';
import { settledPixels, xdotool } from '../webui/desktop_window.mjs';
import { EXE } from '../bridge/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));

test('the top bar’s account menu opens the billing page in the desktop application', { timeout: 150_000 }, async (t) => {
  const backend = await startBackend({ lifetime: 150 });
  t.after(() => backend.close());
  const api = `http://127.0.0.1:${backend.port}`;
  const app = await startSignedInApp(EXE, api);
  t.after(() => app.stop());
  const calls = async () => (await app.control('web.calls')).calls;
  const billingAsked = async () => (await calls()).some((c) => c.path === 'billing.getInvoices');
  // The user menu asks for the plan: from then on the top bar's controls are in their places.
  await until(async () => (await calls()).some((c) => c.path === 'billing.getSubscription'), 30_000, `the user menu's plan request\n${app.log()}`);
  await settledPixels(app.win);
  assert.equal(await billingAsked(), false, 'the board alone does not ask for invoices');

  // "Account" stands in the top bar, left of the user menu. Its menu opens below it: Plan,
  // Billing, Usage, Team, Coupon; "Billing" is reached by typing its first letters, as the menu's
  // typeahead allows. A press that landed while the page was still laying out is tried again, a
  // bounded number of times.
  for (let attempt = 1; ; attempt++) {
    clickAt(floatingSpots(app.win).accountPages);
    await settledPixels(app.win);
    xdotool('type', '--delay', '50', 'Bi');
    xdotool('key', 'Return');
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
