// The account pages' money and trust against the stand-in: amounts read as written, one payment
// per submission, offline and a hanging provider script, a plan page without its subscription,
// single-flight plan changes and redemptions, backend refusals as text, and the way to the pages
// from the account controls. The provider's script is the test's scripted fake.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness } from './harness.mjs';
import { MATE_EMAIL, SEED_EMAIL, fakeProvider, rpcCalls as callsOf, signedInPage as signedIn, toast } from './billing.mjs';
import { chooseInMenu } from './board.mjs';

const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const signedInPage = (routeProvider, email) => signedIn(h, routeProvider, email);
const rpcCalls = (procedure) => callsOf(h, procedure);
const intentCount = async () => (await rpcCalls('billing.createPaymentIntent')).length;

test('the amount is read as written, cents kept; one submission is one payment until its outcome; the lists follow it', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['action'] }));
  await page.goto(`${h.origin}/billing`);
  await page.getByRole('button', { name: 'Add funds' }).click();
  const form = page.getByRole('group', { name: 'Add Funds to Your Account' });
  await form.getByRole('radio', { name: 'New card' }).check();
  await form.getByLabel('Cardholder name').fill('Nova Newcomer');
  await form.getByLabel('Card number').fill('4242424242424242');
  const amount = form.getByLabel('Amount (USD)');
  const before = await intentCount();

  // A third decimal, grouped thousands, letters: refused with a message before any call.
  for (const text of ['12.505', '1,250.00', 'ten']) {
    await amount.fill(text);
    await form.getByRole('button', { name: 'Pay', exact: true }).click();
    await form.getByRole('alert').filter({ hasText: 'Enter the amount in dollars and cents, such as 12.50' }).waitFor();
  }
  assert.equal(await intentCount(), before, 'nothing asked for an amount that cannot be read');
  // A decimal point and a decimal comma: $12.50, with its 27% tax unless the earlier cases left
  // a verified business address.
  const payCents = /^Pay \$(12\.50|15\.88)$/;
  for (const text of ['12,50', '12.50']) {
    await amount.fill(text);
    await form.getByRole('button', { name: payCents }).waitFor();
  }

  // Enter twice in the form: one intent, and the form stays locked while the bank confirms.
  await form.getByLabel('Cardholder name').press('Enter');
  await page.keyboard.press('Enter');
  await form.getByText('Waiting for your bank to confirm the payment…').waitFor();
  await page.keyboard.press('Enter');
  const pay = form.getByRole('button', { name: 'Processing…' });
  assert.equal(await pay.isDisabled(), true, 'the pay button is locked while the bank confirms');
  assert.equal(await amount.isDisabled(), true, 'and so is the amount');
  const intents = await rpcCalls('billing.createPaymentIntent');
  assert.equal(intents.length, before + 1, 'Enter pressed twice makes one intent');
  assert.deepEqual(intents.at(-1).input, { amount: 12.5 });

  // The service's report settles it: the form closes and the transactions show the top-up at once.
  await h.control('billing.settle');
  await form.waitFor({ state: 'detached' });
  await page.getByRole('region', { name: 'Transactions' }).getByText('+$12.50').first().waitFor();

  // A double click on Pay: one intent again.
  await page.getByRole('button', { name: 'Add funds' }).click();
  await form.getByRole('radio', { name: 'VISA •••• 4242' }).check();
  await amount.fill('12.50');
  await form.getByRole('button', { name: payCents }).dblclick();
  await form.getByText('Waiting for your bank to confirm the payment…').waitFor();
  assert.equal(await form.getByRole('button', { name: 'Processing…' }).isDisabled(), true);
  assert.equal(await intentCount(), before + 2, 'a double click makes one intent');
  await h.control('billing.settle');
  await form.waitFor({ state: 'detached' });
  await context.close();
});

test('offline a payment fails at once and is not sent when the network returns; a new click pays', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/billing`);
  await page.getByRole('button', { name: 'Add funds' }).click();
  const form = page.getByRole('group', { name: 'Add Funds to Your Account' });
  await form.getByRole('radio', { name: 'VISA •••• 4242' }).check();
  await form.getByLabel('Amount (USD)').fill('25');
  const pay = form.getByRole('button', { name: /^Pay \$(25\.00|31\.75)$/ });
  // The form has its code and the provider's before the network goes: what is offline here is the
  // payment, not the loading of the form.
  await pay.waitFor({ timeout: scaled(20_000) });
  const before = await intentCount();
  await context.setOffline(true);
  await pay.click();
  await form.getByRole('alert').filter({ hasText: 'You are offline' }).waitFor({ timeout: scaled(5_000) });
  assert.equal(await pay.isEnabled(), true, 'the form is free for a new try');
  await context.setOffline(false);
  await pay.click();
  await form.waitFor({ state: 'detached' });
  assert.equal(await intentCount(), before + 1, 'only the click made online paid');
  await h.control('billing.settle');
  await context.close();
});

test('a card form whose code failed to arrive says "Payment form unavailable", and Retry fetches it again', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  let refused = 0;
  await page.route(/\/assets\/CardPayment-[^/]*\.js$/, (route) => (refused++ === 0 ? route.abort('internetdisconnected') : route.continue()));
  await page.goto(`${h.origin}/billing`);
  await page.getByRole('button', { name: 'Add funds' }).click();
  const form = page.getByRole('group', { name: 'Add Funds to Your Account' });
  const unavailable = form.getByRole('alert').filter({ hasText: 'Payment form unavailable' });
  await unavailable.waitFor({ timeout: scaled(20_000) });
  await form.getByLabel('Amount (USD)').fill('25');
  await unavailable.getByRole('button', { name: 'Retry' }).click();
  await form.getByRole('button', { name: /^Pay \$(25\.00|31\.75)$/ }).waitFor({ timeout: scaled(20_000) });
  assert.equal(refused, 2, 'the retry fetched the form again');
  await context.close();
});

test('a provider script that never answers gives way to "Payment form unavailable", and Retry loads it', { timeout: scaled(120_000) }, async () => {
  let reachable = false;
  const { context, page } = await signedInPage((route) => (reachable ? fakeProvider({ confirm: ['succeed'] })(route) : undefined));
  await page.goto(`${h.origin}/billing`);
  await page.getByRole('button', { name: 'Add funds' }).click();
  const form = page.getByRole('group', { name: 'Add Funds to Your Account' });
  await form.getByText('Loading the payment form…').waitFor();
  const unavailable = form.getByRole('alert').filter({ hasText: 'Payment form unavailable' });
  await unavailable.waitFor({ timeout: scaled(40_000) });
  reachable = true;
  await unavailable.getByRole('button', { name: 'Retry' }).click();
  await form.getByRole('button', { name: /^Pay \$/ }).waitFor({ timeout: scaled(20_000) });
  await context.close();
});

test('a plan page whose subscription did not load says so with a retry and offers no plan change', { timeout: scaled(120_000) }, async () => {
  await h.control('model.fail', { path: 'billing.getSubscription', message: 'Billing is down', times: 'always' });
  try {
    const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
    await page.goto(`${h.origin}/plan`);
    const failed = page.getByRole('alert').filter({ hasText: 'Subscription did not load: Billing is down' });
    await failed.waitFor({ timeout: scaled(30_000) });
    await page.getByRole('heading', { name: 'Starter' }).waitFor();
    assert.equal(await page.getByRole('button', { name: /^Choose |: current plan$/ }).count(), 0, 'no plan is current and none is offered');
    if (shots) await page.screenshot({ path: path.join(shots, 'plan-unloaded-1280x800.png') });
    await h.control('model.clearFaults');
    await failed.getByRole('button', { name: 'Retry' }).click();
    await page.getByRole('button', { name: 'Pro: current plan' }).waitFor({ timeout: scaled(20_000) });
    await page.getByRole('button', { name: 'Choose Ultra' }).waitFor();
    assert.equal((await rpcCalls('billing.createSubscription')).length, 0);
    await context.close();
  } finally {
    await h.control('model.clearFaults');
  }
});

test('the desktop shell: the account menu opens the plan page, and a double click on a plan opens one checkout', { timeout: scaled(120_000) }, async () => {
  const { token } = await h.control('web.oneTimeToken', { email: SEED_EMAIL });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`], { contextOptions: { viewport: { width: 1280, height: 800 } } });
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
  await page.getByRole('button', { name: 'Account', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Plan' }).click();
  const choose = page.getByRole('button', { name: 'Choose Ultra' });
  await choose.waitFor({ timeout: scaled(20_000) });
  const before = (await rpcCalls('billing.updateSubscription')).length;
  await h.control('model.delay', { path: 'billing.updateSubscription', ms: 800 });
  await choose.dblclick();
  await toast(page, 'Checkout opened in your browser').waitFor({ timeout: scaled(15_000) });
  const opened = await page.evaluate(() => window.__fakeNative.opened.filter((u) => u.includes('/__hosted/checkout/')));
  assert.equal(opened.length, 1, `one checkout opened: ${opened.join(', ')}`);
  assert.equal((await rpcCalls('billing.updateSubscription')).length, before + 1);
  await page.getByRole('heading', { name: 'Plans' }).waitFor();
  await page.context().close();
});

test('coupons: a double click redeems once; a Facebook coupon offers linking and an expired one says so', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }), MATE_EMAIL);
  await page.goto(`${h.origin}/coupon?code=friends14`);
  await page.getByRole('button', { name: 'Link Facebook account' }).waitFor({ timeout: scaled(20_000) });
  await page.getByText('This coupon needs a linked Facebook account.').waitFor();
  await page.goto(`${h.origin}/coupon?code=spring25`);
  await page.getByText(/^This coupon expired on /).waitFor({ timeout: scaled(20_000) });
  assert.equal(await page.getByRole('button', { name: 'Redeem' }).count(), 0, 'no bare Redeem for an expired coupon');

  await page.goto(`${h.origin}/coupon?code=welcome30`);
  const redeem = page.getByRole('button', { name: 'Redeem' });
  await redeem.waitFor({ timeout: scaled(20_000) });
  await h.control('model.delay', { path: 'coupon.redeem', ms: 800 });
  await redeem.dblclick();
  await page.getByText(/^Redeemed: Pro is yours until /).waitFor({ timeout: scaled(15_000) });
  await toast(page, 'Coupon redeemed').waitFor();
  assert.equal((await rpcCalls('coupon.redeem')).filter((c) => c.input.code === 'WELCOME30').length, 1, 'one redemption sent');
  assert.equal(await page.locator('[data-slot="toast"][data-kind="error"]').count(), 0, 'and no error toast');
  await context.close();
});

test('a backend refusal on the team page shows its message, never the envelope', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/team`);
  await page.getByLabel('Join by e-mail domain').fill('not a domain');
  await page.getByRole('button', { name: 'Turn on' }).click();
  const refused = page.locator('[data-slot="toast"][data-kind="error"]');
  await refused.getByText('Enter a domain such as example.com', { exact: true }).waitFor({ timeout: scaled(15_000) });
  assert.doesNotMatch(await refused.innerText(), /[[\]{}"]/);
  await context.close();
});

test('a public mail domain is refused as the team\'s join domain, with why; the organisation\'s own turns joining on', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  await page.goto(`${h.origin}/team`);
  const field = page.getByRole('textbox', { name: 'Join by e-mail domain' });
  const before = (await rpcCalls('billing.setTeamJoinDomain')).length;
  await field.fill('@Gmail.com');
  await page.getByRole('button', { name: 'Turn on' }).click();
  const why = page.getByRole('alert').filter({ hasText: 'gmail.com is a public mail service' });
  await why.waitFor({ timeout: scaled(15_000) });
  assert.match(await why.textContent(), /anyone can get an address there and would join this team\. Use your organisation’s own domain/);
  assert.equal(await field.getAttribute('aria-invalid'), 'true');
  assert.equal((await rpcCalls('billing.setTeamJoinDomain')).length, before, 'nothing sent to the service');
  if (shots) {
    for (const [width, height] of [[1280, 800], [800, 600]]) {
      await page.setViewportSize({ width, height });
      await why.scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(shots, `team-join-domain-refused-${width}x${height}.png`) });
    }
    await page.setViewportSize({ width: 1280, height: 800 });
  }
  await field.fill('quellmoth.test');
  await why.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Turn on' }).click();
  await toast(page, 'Domain joining on').waitFor({ timeout: scaled(15_000) });
  assert.deepEqual((await rpcCalls('billing.setTeamJoinDomain')).slice(before).map((c) => (c.input['0'] ?? c.input).domain), ['quellmoth.test']);
  await page.getByRole('button', { name: 'Turn off' }).click();
  await toast(page, 'Domain joining off').waitFor({ timeout: scaled(15_000) });
  await context.close();
});

// A 2×2 PNG, enough to be an image.
const PICTURE = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==', 'base64');

test('the account controls: the plan the subscription says, a menu to every account page, and the profile picture where the avatar is', { timeout: scaled(120_000) }, async () => {
  const { context, page } = await signedInPage(fakeProvider({ confirm: ['succeed'] }));
  const me = page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` });
  await me.getByText('Pro', { exact: true }).waitFor({ timeout: scaled(15_000) });
  for (const [item, ready] of [
    ['Plan', () => page.getByRole('button', { name: 'Choose Ultra' })],
    ['Billing', () => page.getByText('QM-1014')],
    ['Usage', () => page.getByRole('progressbar', { name: 'Session window used' })],
    ['Team', () => page.getByRole('heading', { name: 'Seats' })],
    ['Coupon', () => page.getByLabel('Coupon code')],
  ]) {
    await page.getByRole('button', { name: 'Account', exact: true }).click();
    await page.getByRole('menuitem', { name: item }).click();
    await page.getByRole('heading', { level: 1, name: item }).waitFor();
    await ready().waitFor({ timeout: scaled(20_000) });
    assert.equal(new URL(page.url()).pathname, `/${item.toLowerCase()}`);
  }
  if (shots) {
    await page.getByRole('button', { name: 'Account', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Billing' }).waitFor();
    await page.screenshot({ path: path.join(shots, 'account-menu-1280x800.png') });
    await page.setViewportSize({ width: 800, height: 600 });
    await page.screenshot({ path: path.join(shots, 'account-menu-800x600.png') });
    await page.keyboard.press('Escape');
    await page.setViewportSize({ width: 1280, height: 800 });
  }

  await chooseInMenu(page, 'button', 'Settings');
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByLabel('Profile picture').setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: PICTURE });
  await toast(page, 'Profile picture updated').waitFor({ timeout: scaled(15_000) });
  await dialog.getByRole('img', { name: 'Your profile picture' }).waitFor();
  await dialog.getByRole('button', { name: 'Close' }).click();
  await dialog.waitFor({ state: 'detached' });
  const avatar = me.getByRole('img', { name: 'Your profile picture' });
  await avatar.waitFor();
  assert.equal(await avatar.evaluate((img) => img.complete && img.naturalWidth), 2, 'the uploaded picture is drawn');
  // The account keeps it: after a reload the picture comes from the saved user.
  await page.reload();
  await me.getByRole('img', { name: 'Your profile picture' }).waitFor({ timeout: scaled(20_000) });
  await context.close();
});
