// The account pages and the registry's request form say what they mean, against the stand-in: a
// usage chart with dates, an axis and values; a team page that opens on the seats the team pays
// for; Pay on a stopped service says the service can't be reached; a request for a template
// waits a moment and confirms. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness } from './harness.mjs';
import { chooseInMenu } from './board.mjs';
import { fakeProvider, rpcCalls, signedInPage } from './billing.mjs';

const shots = process.env.QUELLMOTH_SCREENSHOTS;

// Screenshots at both sizes with `target` scrolled into view at each.
async function shootAt(page, name, target) {
  if (!shots) return;
  for (const [width, height] of [
    [1280, 800],
    [800, 600],
  ]) {
    await page.setViewportSize({ width, height });
    await target.scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(shots, `${name}-${width}x${height}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test('the usage chart has a bar per day with its date and value, a dollar axis, and dates under it', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(h, fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/usage`);
  const chart = page.getByRole('list', { name: 'Daily usage' });
  await chart.waitFor({ timeout: scaled(20_000) });
  const bars = chart.getByRole('listitem');
  // 30 days back from today, one bar each, each named by its date and amount.
  assert.ok((await bars.count()) >= 30);
  assert.match(await bars.last().getAttribute('aria-label'), /^[A-Z][a-z]{2} \d{1,2}, \d{4}: \$\d+\.\d\d$/);
  const axis = await page.locator('.usage-axis span').allInnerTexts();
  assert.equal(axis[0], '$0.00');
  assert.ok(axis.length >= 3, `axis values: ${axis}`);
  const dates = await page.locator('.usage-dates span').allInnerTexts();
  assert.ok(dates.length >= 4 && dates.length <= 7, `dates under the bars: ${dates}`);
  assert.ok(dates.every((d) => /^[A-Z][a-z]{2} \d{1,2}$/.test(d)), `dates: ${dates}`);
  // Pointing at a bar reads out its day.
  const third = bars.nth(2);
  await third.hover();
  await page.locator('.usage-readout').getByText(await third.getAttribute('aria-label'), { exact: true }).waitFor();
  await page.getByRole('button', { name: '7 days' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.usage-bar').length <= 8);
  await shootAt(page, 'usage-chart', page.getByRole('list', { name: 'Daily usage' }));
  await context.close();
});

test('the team page opens on the seats the team pays for, with no change pending until the user makes one', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(h, fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/team`);
  await page.getByRole('heading', { name: 'Seats' }).waitFor({ timeout: scaled(20_000) });
  const seats = page.getByLabel('Seat change');
  await seats.waitFor();
  assert.equal(await page.getByLabel('Standard seats').inputValue(), '2');
  assert.equal(await page.getByLabel('Premium seats').inputValue(), '1');
  assert.equal(await seats.getByText('New price').count(), 0);
  assert.equal(await seats.getByText('Due now').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Confirm seat change' }).isDisabled(), true);
  assert.equal((await rpcCalls(h, 'billing.getTeamSeatQuote')).length, 0, 'no quote for a change nobody made');
  await shootAt(page, 'team-seats', page.getByRole('button', { name: 'Confirm seat change' }));
  // A change the user makes reads as one.
  await page.getByLabel('Standard seats').fill('3');
  await seats.getByText('New price').waitFor();
  await seats.getByText('Due now').waitFor({ timeout: scaled(15_000) });
  await context.close();
});

test('Pay on a service that does not answer says it cannot be reached, and nothing is charged', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(h, fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/billing`);
  await page.getByRole('button', { name: 'Add funds' }).click({ timeout: scaled(20_000) });
  const form = page.getByRole('group', { name: 'Add Funds to Your Account' });
  await form.getByRole('radio', { name: 'New card' }).check();
  await form.getByLabel('Cardholder name').fill('Nova Newcomer');
  await form.getByLabel('Card number').fill('4242424242424242');
  await form.getByLabel('Amount (USD)').fill('25');
  // The service stops answering: its address refuses the connection, as a stopped service does.
  await context.route(`${h.api}/**`, (route) => route.abort('connectionrefused'));
  await form.getByRole('button', { name: 'Pay $31.75' }).click();
  const alert = form.getByRole('alert').filter({ hasText: "The payment service can't be reached right now. Nothing was charged: try again in a moment." });
  await alert.waitFor({ timeout: scaled(20_000) });
  assert.equal(await form.getByText('Failed to fetch').count(), 0);
  assert.equal(await page.evaluate(() => window.__fakeStripe.calls.filter((c) => c.name === 'confirmCardPayment').length), 0);
  await shootAt(page, 'pay-unreachable', alert);
  await context.close();
});

test('a request for a template waits a moment and confirms; an empty one says what is missing', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(h, fakeProvider({ confirm: ['succeed'] }));
  await chooseInMenu(page, 'link', 'TODO Registry');
  const form = page.getByRole('region', { name: 'Share TODO for Your Business' });
  await form.waitFor({ timeout: scaled(20_000) });
  await form.scrollIntoViewIfNeeded();
  const submit = form.getByRole('button', { name: 'Submit TODO' });
  assert.equal(await submit.isEnabled(), true);
  await submit.click();
  await form.getByRole('alert').filter({ hasText: 'Describe the TODO first.' }).waitFor();
  await form.getByRole('textbox', { name: 'What should the TODO do?' }).fill('Answer reviews on our Google listing every morning');
  await form.getByRole('textbox', { name: 'Website' }).fill('https://bakery.example');
  await shootAt(page, 'registry-request', form);
  const started = Date.now();
  await submit.click();
  await form.getByRole('button', { name: 'Submitting…' }).waitFor();
  const done = page.getByRole('region', { name: 'TODO Submitted!' });
  await done.getByText("We'll review it and create an automation solution for you!").waitFor();
  assert.ok(Date.now() - started >= 900, 'it waits about a second first');
  await shootAt(page, 'registry-request-sent', done);
  await done.getByRole('button', { name: 'Share another TODO' }).click();
  await page.getByRole('region', { name: 'Share TODO for Your Business' }).getByRole('textbox', { name: 'What should the TODO do?' }).waitFor();
  await context.close();
});
