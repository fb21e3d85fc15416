// The account's money outside the RPC: the public promotions table, the payment provider's hosted
// pages (checkout, invoice) as loopback stand-ins, and the provider's webhook, which a test
// triggers, since no card is ever charged here.
//
// Routes:
//   GET  /public/v1/model-promos          -> {promos, boost_remaining_price_factor}
//   GET  /__hosted/checkout/<id>          a checkout page; its "Pay" form POSTs back and applies the plan
//   GET  /__hosted/invoice/<id>           an invoice page
// Controls (user: an e-mail or a user id; default the seeded newcomer):
//   billing.account {user?}               -> the user's account record (balance, subscription, ...)
//   billing.set {user?, balance?, subscription?, usage?, allowExtraSpend?} -> the account after the change
//   billing.settle {paymentIntentId?, succeed?: true, error?} -> settles an intent (default: the latest):
//                                            credits the balance and pushes "payment:webhook" to its user
//   billing.seatOutcome {kind}            the next confirmTeamSeatChange answers: "applied" (default),
//                                            "confirm" (client secret + invoice), "newMethod" (client
//                                            secret only), "hosted" (invoice only), "none"
//   billing.checkouts                     -> {checkouts: [...]}: hosted checkouts made so far
//   billing.linkFacebook {user?}          marks the user's Facebook account as linked
import { MODEL_PROMOS, accountOf, billingState, money, seedBilling } from '../model/billing.js';
import { modelState, seedModel } from '../model/index.js';
import { publish } from '../model/store.js';
import { corsHeaders, handlePreflight } from './web-cors.js';
import { webAuthState } from './web-auth.js';

const SEAT_OUTCOMES = new Set(['applied', 'confirm', 'newMethod', 'hosted', 'none']);

const escapeHtml = (s) => String(s).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
const page = (title, body) =>
  `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(title)}</title>` +
  '<style>body{font:16px system-ui,sans-serif;max-width:32rem;margin:4rem auto;padding:0 1rem}button{font:inherit;padding:.5rem 1rem}</style>' +
  `</head><body><h1>${escapeHtml(title)}</h1>${body}</body></html>`;

export async function attach(ctx) {
  const b = billingState(ctx.state);
  const model = modelState(ctx.state);
  const seeded = await seedModel(ctx.state, webAuthState(ctx.state).auth);
  const ids = seedBilling(b, seeded.users);

  const userIdOf = (user) => {
    if (!user) return seeded.users[0].id;
    const found = seeded.users.find((u) => u.email === user || u.id === user);
    return found ? found.id : user;
  };
  const sendHtml = (res, status, html) => {
    res.writeHead(status, { 'content-type': 'text/html; charset=utf-8' });
    res.end(html);
  };

  ctx.route(async (req, res, url) => {
    if (url.pathname === '/public/v1/model-promos') {
      if (req.method === 'OPTIONS') return handlePreflight(req, res);
      ctx.sendJson(res, 200, MODEL_PROMOS, corsHeaders(req));
      return true;
    }
    const hosted = /^\/__hosted\/(checkout|invoice)\/([\w-]+)(\/pay)?$/.exec(url.pathname);
    if (!hosted) return false;
    const [, kind, id, pay] = hosted;
    if (kind === 'invoice') {
      sendHtml(res, 200, page(`Invoice ${id}`, '<p>Stand-in invoice page of the payment provider.</p>'));
      return true;
    }
    const checkout = b.checkouts.get(id);
    if (!checkout) {
      sendHtml(res, 404, page('Checkout not found', '<p>This checkout link is unknown or expired.</p>'));
      return true;
    }
    if (pay && req.method === 'POST') {
      checkout.done = true;
      accountOf(b, checkout.userId).subscription = { tier: checkout.tier, status: 'active', interval: checkout.interval, currentPeriodEnd: Date.now() + 30 * 86_400_000, cancelAtPeriodEnd: false };
      sendHtml(res, 200, page('Payment complete', '<p>You can return to Quellmoth.</p>'));
      return true;
    }
    sendHtml(res, 200, page(`Checkout: ${checkout.tier} (${checkout.interval})`, `<form method="post" action="/__hosted/checkout/${id}/pay"><button>Pay</button></form>`));
    return true;
  });

  ctx.control('billing.account', ({ user } = {}) => {
    const a = accountOf(b, userIdOf(user));
    return { ...a, redeemed: Object.fromEntries(a.redeemed), teamId: ids.teamId };
  });
  ctx.control('billing.set', ({ user, ...patch } = {}) => {
    const a = accountOf(b, userIdOf(user));
    for (const key of ['balance', 'subscription', 'usage', 'allowExtraSpend']) if (key in patch) a[key] = patch[key];
    return { balance: a.balance, subscription: a.subscription, usage: a.usage, allowExtraSpend: a.allowExtraSpend };
  });
  ctx.control('billing.settle', ({ paymentIntentId, succeed = true, error } = {}) => {
    const intent = paymentIntentId ? b.intents.get(paymentIntentId) : [...b.intents.values()].at(-1);
    if (!intent) throw new Error(`no payment intent ${paymentIntentId ?? '(none yet)'}`);
    if (intent.status === 'succeeded') throw new Error(`payment intent ${intent.id} is already settled`);
    const a = accountOf(b, intent.userId);
    const common = { paymentIntentId: intent.id, subtotal: intent.amount, totalAmount: money(intent.amount + intent.tax) };
    let payload;
    if (succeed) {
      intent.status = 'succeeded';
      a.balance = money(a.balance + intent.amount);
      a.transactions.push({ id: `tx_${intent.id}`, type: 'credit', amount: intent.amount, description: 'Top-up', createdAt: Date.now() });
      payload = { status: 'payment_succeeded', ...common, newBalance: a.balance };
    } else {
      intent.status = 'failed';
      payload = { status: 'payment_processing_failed', ...common, error: error ?? 'Your card was declined.' };
    }
    return { delivered: publish(model.store, { type: 'payment:webhook', payload }, { userId: intent.userId }), payload };
  });
  ctx.control('billing.seatOutcome', ({ kind }) => {
    if (!SEAT_OUTCOMES.has(kind)) throw new Error(`unknown seat outcome ${kind}`);
    b.seatOutcome = kind;
    return { ok: true };
  });
  ctx.control('billing.checkouts', () => ({ checkouts: [...b.checkouts.values()] }));
  ctx.control('billing.linkFacebook', ({ user } = {}) => {
    accountOf(b, userIdOf(user)).linkedFacebook = true;
    return { ok: true };
  });
}
