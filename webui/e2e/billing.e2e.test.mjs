// The account pages against the stand-in, with the payment provider's script served by the test
// (a scripted fake) or unreachable, as it is on a machine without internet.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness } from './harness.mjs';
import { fakeProvider, rpcCalls as callsOf, signedInPage as signedIn } from './billing.mjs';

const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const signedInPage = (routeProvider) => signedIn(h, routeProvider);
const rpcCalls = (procedure) => callsOf(h, procedure);

test('a top-up through the provider: refused below $5 before any call, then paid, and the balance follows the webhook push', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/billing`);
  const balance = page.getByLabel('Current balance');
  await balance.getByText('$1.00').waitFor({ timeout: scaled(15_000) });
  await page.getByRole('button', { name: 'Add funds' }).click();
  const form = page.getByRole('group', { name: 'Add Funds to Your Account' });
  await form.getByRole('radio', { name: 'New card' }).check();
  await form.getByLabel('Cardholder name').fill('Nova Newcomer');
  await form.getByLabel('Card number').fill('4242424242424242');
  await form.getByLabel('Amount (USD)').fill('4');
  await form.getByRole('button', { name: 'Pay $5.08' }).click();
  await form.getByRole('alert').filter({ hasText: 'Min amount is $5' }).waitFor();
  assert.equal((await rpcCalls('billing.createPaymentIntent')).length, 0, 'refused before any call');

  await form.getByLabel('Amount (USD)').fill('25');
  await form.getByRole('button', { name: 'Pay $31.75' }).click();
  await form.waitFor({ state: 'detached' });
  const [intent] = await rpcCalls('billing.createPaymentIntent');
  assert.deepEqual(intent.input, { amount: 25 });
  const confirmed = await page.evaluate(() => window.__fakeStripe.calls.filter((c) => c.name === 'confirmCardPayment'));
  assert.equal(confirmed.length, 1);
  assert.equal(confirmed[0].args.data.return_url, `${h.origin}/billing?payment_success=true`);
  assert.deepEqual(confirmed[0].args.data.payment_method.billing_details, { name: 'Nova Newcomer' });
  assert.equal(confirmed[0].args.data.setup_future_usage, 'off_session');

  const settled = await h.control('billing.settle');
  assert.equal(settled.delivered, 1, 'the page hears the webhook');
  await page.getByText('$25.00 added to your account. New balance: 26', { exact: true }).waitFor();
  await balance.getByText('$26.00').waitFor();
  await context.close();
});

test('without the provider’s script the billing page says so inline, the rest works, and a retry loads it', { timeout: scaled(120_000) }, async () => {
  let reachable = false;
  const { context, page } = await signedInPage((route) => (reachable ? fakeProvider({ confirm: ['succeed'] })(route) : route.abort('internetdisconnected')));
  await page.goto(`${h.origin}/billing`);
  await page.getByRole('button', { name: 'Add funds' }).click();
  const form = page.getByRole('group', { name: 'Add Funds to Your Account' });
  const unavailable = form.getByRole('alert').filter({ hasText: 'Payment form unavailable' });
  await unavailable.waitFor({ timeout: scaled(20_000) });
  // Everything else on the page still works.
  await page.getByLabel('Current balance').getByText(/^\$\d/).waitFor();
  await page.getByText('QM-1014').waitFor();
  await page.getByRole('button', { name: /^Delete VISA •••• 4242$/ }).waitFor();
  await form.getByLabel('Amount (USD)').fill('40');
  await form.getByLabel('Estimate').getByText('$50.80').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'billing-unavailable-1280x800.png') });
  await page.getByRole('button', { name: 'Show more invoices' }).click();
  await page.getByText('QM-1001').waitFor();
  await page.getByRole('heading', { name: 'Billing details' }).waitFor();

  reachable = true;
  await unavailable.getByRole('button', { name: 'Retry' }).click();
  await form.getByRole('button', { name: 'Pay $50.80' }).waitFor({ timeout: scaled(20_000) });
  await context.close();
});

test('billing page: a card goes at once and the service confirms it; a VAT number is checked; an invoice opens outside', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/billing`);
  await page.getByRole('button', { name: 'Delete MASTERCARD •••• 5454' }).click();
  await page.getByText('Payment method deleted successfully').first().waitFor();
  assert.equal(await page.getByText('MASTERCARD •••• 5454').count(), 0);

  const details = page.getByRole('region', { name: 'Billing details' });
  await details.getByLabel('Name').fill('Nova Newcomer');
  await details.getByLabel('Country').selectOption('HU');
  await details.getByLabel('VAT number').fill('HU12345678');
  await details.getByRole('button', { name: 'Save details' }).click();
  await details.getByText('Checking with VIES… this usually takes a few seconds.').waitFor();
  await details.getByText('Verified by VIES. Eligible EU business purchases are invoiced under reverse charge.').waitFor({ timeout: scaled(30_000) });
  // A verified business pays no tax on a top-up.
  await page.getByRole('button', { name: 'Add funds' }).click();
  await page.getByLabel('Amount (USD)').fill('100');
  await page.getByLabel('Estimate').getByText('$0.00').waitFor();

  const [invoice] = await Promise.all([page.waitForEvent('popup'), page.getByRole('link', { name: 'View invoice QM-1014' }).click()]);
  assert.match(invoice.url(), /\/__hosted\/invoice\/in_0014$/);
  await invoice.getByRole('heading', { name: 'Invoice in_0014' }).waitFor();
  await context.close();
});

test('in a browser a paid plan goes through the hosted checkout and comes back as the current plan', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/plan`);
  await page.getByRole('button', { name: 'Choose Ultra' }).click();
  await page.waitForURL(/\/__hosted\/checkout\//);
  await page.getByRole('button', { name: 'Pay' }).click();
  await page.getByRole('heading', { name: 'Payment complete' }).waitFor();
  await page.goto(`${h.origin}/plan`);
  await page.getByRole('button', { name: 'Ultra: current plan' }).waitFor({ timeout: scaled(20_000) });
  // Put the seeded plan back for the pages that follow.
  await h.control('billing.set', { subscription: { tier: 'pro', status: 'active', interval: 'month', currentPeriodEnd: Date.now() + 20 * 86_400_000 } });
  await context.close();
});

test('every account page at both window sizes', { timeout: scaled(180_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  const pages = [
    ['plan', '/plan', () => page.getByRole('button', { name: 'Choose Ultra' })],
    ['billing', '/billing', () => page.getByText('QM-1014')],
    ['usage', '/usage', () => page.getByRole('progressbar', { name: 'Session window used' })],
    ['team', '/team', () => page.getByRole('heading', { name: 'Seats' })],
    ['coupon', '/coupon?code=welcome30', () => page.getByRole('button', { name: 'Redeem' })],
  ];
  for (const [width, height] of [
    [1280, 800],
    [800, 600],
  ]) {
    await page.setViewportSize({ width, height });
    for (const [name, address, ready] of pages) {
      await page.goto(`${h.origin}${address}`);
      await ready().waitFor({ timeout: scaled(20_000) });
      if (name === 'billing') await page.getByRole('button', { name: 'Add funds' }).click();
      if (name === 'billing') await page.getByRole('button', { name: /^Pay / }).waitFor();
      if (shots) await page.screenshot({ path: path.join(shots, `${name}-${width}x${height}.png`) });
      // The lower half of the longer pages, where the page scrolls inside the shell.
      const end = { plan: 'Choose Team', billing: 'Save details', team: 'Confirm seat change' }[name];
      if (shots && end) {
        await page.getByRole('button', { name: end }).scrollIntoViewIfNeeded();
        await page.screenshot({ path: path.join(shots, `${name}-end-${width}x${height}.png`) });
      }
    }
  }
  await context.close();
});
