import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';
import { registerFrontend } from '../model/store.js';

const refusal = async (p) => {
  try {
    await p;
  } catch (e) {
    return e.message;
  }
  return null;
};

test('a top-up is bounded server-side, taxed unless the address is valid, and settles with a webhook push', () =>
  withBackend(async ({ control, signIn, rpc, store }) => {
    const c = rpc(await signIn(SEED));
    for (const [amount, refused] of [
      [4, 'Min amount is $5'],
      [5001, 'Max amount is $5000'],
      [12.505, 'Amounts are in whole cents'],
    ]) {
      assert.match((await refusal(c.mutate('billing.createPaymentIntent', { amount }))) ?? '', new RegExp(refused.replace('$', '\\$')), String(amount));
    }
    const low = await c.mutate('billing.createPaymentIntent', { amount: 5 });
    assert.deepEqual([low.subtotal, low.taxAmount, low.totalAmount], [5, 1.35, 6.35]);
    const cents = await c.mutate('billing.createPaymentIntent', { amount: 12.5 });
    assert.deepEqual([cents.subtotal, cents.taxAmount, cents.totalAmount], [12.5, 3.38, 15.88]);
    await c.mutate('settings.updateBillingInfo', { name: 'Nova', country: 'HU', vatNumber: 'HU12345678' });
    const high = await c.mutate('billing.createPaymentIntent', { amount: 5000, paymentMethodId: 'pm_visa4242' });
    assert.deepEqual([high.subtotal, high.taxAmount, high.totalAmount], [5000, 0, 5000]);
    assert.match(high.clientSecret, /^pi_\w+_secret_/);

    const { balance: before } = await c.query('billing.getBalance');
    const pushed = [];
    const { users } = await control('model.seed');
    registerFrontend(store, 'tab-1', { userId: users[0].id, send: (m) => pushed.push(m) });
    const { delivered } = await control('billing.settle', { paymentIntentId: high.paymentIntentId });
    assert.equal(delivered, 1);
    assert.deepEqual(pushed.map((m) => [m.type, m.payload.status, m.payload.subtotal, m.payload.newBalance]), [['payment:webhook', 'payment_succeeded', 5000, before + 5000]]);
    assert.equal((await c.query('billing.getBalance')).balance, before + 5000);
    assert.match(await refusal(control('billing.settle', { paymentIntentId: high.paymentIntentId })), /already settled/);
  }));

test('seat quotes refuse what the page refuses; the seat change answers as the test chose', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const billing = await c.query('billing.getSubscriptionBilling');
    assert.deepEqual([billing.editable, billing.seats, billing.occupied], [true, { standard: 2, premium: 1 }, { standard: 1, premium: 1 }]);
    const quote = (standard, premium) => c.query('billing.getTeamSeatQuote', { teamId: billing.teamId, standard, premium });
    assert.match(await refusal(quote(1, 0)), /Team pricing starts at 2 seats/);
    assert.match(await refusal(quote(501, 0)), /whole numbers between 0 and 500/);
    const q = await quote(3, 1);
    assert.deepEqual([q.currentTotal, q.newTotal, q.amountDue], [18000, 21000, 3000]);
    await control('billing.seatOutcome', { kind: 'hosted' });
    const hosted = await c.mutate('billing.confirmTeamSeatChange', { quoteId: q.quoteId });
    assert.match(hosted.hostedInvoiceUrl, /\/__hosted\/invoice\//);
    assert.equal((await fetch(hosted.hostedInvoiceUrl)).status, 200);
    assert.deepEqual((await c.query('billing.getSubscriptionBilling')).pendingChange, { standard: 3, premium: 1 });
    const applied = await c.mutate('billing.confirmTeamSeatChange', { quoteId: (await quote(4, 1)).quoteId });
    assert.equal(applied.success, true);
    assert.deepEqual((await c.query('billing.getTeams'))[0].seats, { standard: 4, premium: 1 });
  }));

test('invoices page on after the last id; a hosted checkout applies its plan; promotions are public', () =>
  withBackend(async ({ base, control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const first = await c.query('billing.getInvoices', { limit: 10 });
    const second = await c.query('billing.getInvoices', { limit: 10, startingAfter: first.invoices.at(-1).id });
    assert.deepEqual([first.invoices.length, first.hasMore, second.invoices.length, second.hasMore], [10, true, 4, false]);
    const { checkoutUrl } = await c.mutate('billing.updateSubscription', { tier: 'ultra', interval: 'month' });
    assert.match(checkoutUrl, /^http:\/\/127\.0\.0\.1:\d+\/__hosted\/checkout\//);
    assert.equal((await fetch(`${checkoutUrl}/pay`, { method: 'POST' })).status, 200);
    assert.equal((await c.query('billing.getSubscription')).tier, 'ultra');
    const down = await c.mutate('billing.updateSubscription', { tier: 'starter', interval: 'month' });
    assert.equal(down.success, true);
    const promos = await (await fetch(`${base}/public/v1/model-promos`)).json();
    assert.equal(promos.boost_remaining_price_factor, 0.667);
    assert.ok(promos.promos.some((p) => p.boostable === false));
    await control('model.fail', { path: 'billing.getBalance', message: 'Billing is down' });
    assert.equal(await refusal(c.query('billing.getBalance')), 'Billing is down');
  }));

test('a coupon is looked up by its upper-cased code, redeemed once, and waits for a linked Facebook account when it asks', () =>
  withBackend(async ({ control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    assert.equal((await c.query('coupon.info', { code: 'welcome30' })).days, 30);
    assert.equal((await c.query('coupon.status', { code: 'WELCOME30' })).eligible, true);
    const { redeemedUntil } = await c.mutate('coupon.redeem', { code: 'welcome30' });
    assert.deepEqual(await c.query('coupon.status', { code: 'WELCOME30' }), { eligible: false, redeemedUntil });
    assert.match(await refusal(c.mutate('coupon.redeem', { code: 'WELCOME30' })), /already redeemed/);
    assert.match(await refusal(c.mutate('coupon.redeem', { code: 'SPRING25' })), /not valid now/);
    assert.match(await refusal(c.mutate('coupon.redeem', { code: 'FRIENDS14' })), /Link your Facebook/);
    await control('billing.linkFacebook');
    assert.equal((await c.mutate('coupon.redeem', { code: 'FRIENDS14' })).success, true);
    assert.match(await refusal(c.query('coupon.info', { code: 'NOPE' })), /Coupon not found/);
  }));
