// What a user pays for, in memory: the credit balance, the subscription, saved cards, invoices,
// transactions, payment intents, the usage windows, teams and coupons. Money never moves: a
// payment intent is settled by a test control (or a hosted stand-in page), which then pushes the
// outcome as the payment provider's webhook would have the service do.
import { randomUUID } from 'node:crypto';

const DAY = 86_400_000;
const HOUR = 3_600_000;

export const MIN_AMOUNT = 5;
export const MAX_AMOUNT = 5000;
export const TAX_RATE = 0.27;
export const MAX_SEATS = 500;
export const MIN_SEATS = 2;
export const SEAT_PRICES = { standard: { month: 3000, year: 28800 }, premium: { month: 12000, year: 115200 } };
export const PLAN_TIERS = ['hobby', 'starter', 'pro', 'ultra', 'team_free', 'team', 'scale'];

// An amount in dollars, rounded to the cent.
export const money = (n) => Math.round(n * 100) / 100;

// The promotions the backend serves at "/public/v1/model-promos" (dates inclusive, UTC).
export const MODEL_PROMOS = {
  boost_remaining_price_factor: 0.667,
  promos: [
    { family: 'claude-opus-5', rate: 0.85, starts: '2026-06-29', ends: '2026-09-13' },
    { family: 'claude-opus-5', rate: 0.8, starts: '2026-09-14', ends: '2026-11-21' },
    { family: 'gpt-6', rate: 0.6, starts: '2026-11-01', ends: '2027-01-31' },
    { provider: 'openrouter', rate: 0.5, starts: '2026-10-01', ends: '2027-03-31', boostable: false },
  ],
};

export function billingState(state) {
  state.billing ??= {
    users: new Map(), // userId -> account
    teams: new Map(), // teamId -> team
    quotes: new Map(), // quoteId -> {teamId, userId, standard, premium}
    intents: new Map(), // paymentIntentId -> {id, userId, amount, tax, paymentMethodId, status}
    checkouts: new Map(), // checkoutId -> {userId, tier, interval, done}
    coupons: new Map(), // CODE -> coupon
    seatOutcome: null, // what the next confirmTeamSeatChange answers (a test's choice)
    summary() {
      return { accounts: this.users.size, teams: this.teams.size, intents: this.intents.size };
    },
  };
  return state.billing;
}

function seedInvoices(now) {
  return Array.from({ length: 14 }, (_, i) => ({
    id: `in_${String(14 - i).padStart(4, '0')}`,
    number: `QM-${String(1000 + 14 - i)}`,
    created: now - (i + 1) * 30 * DAY,
    amountPaid: i % 3 === 0 ? 10000 : 2000,
    currency: 'usd',
    status: 'paid',
  }));
}

// The account of a user, made on first use with a starting balance and a few months of history.
export function accountOf(b, userId, now = Date.now()) {
  let a = b.users.get(userId);
  if (a) return a;
  a = {
    balance: 1,
    allowExtraSpend: false,
    subscription: null,
    paymentMethods: [
      { id: 'pm_visa4242', brand: 'visa', last4: '4242', expMonth: 12, expYear: 2029, isDefault: true },
      { id: 'pm_mc5454', brand: 'mastercard', last4: '5454', expMonth: 3, expYear: 2028, isDefault: false },
    ],
    invoices: seedInvoices(now),
    transactions: [
      { id: 'tx_1', type: 'credit', amount: 1, description: 'Welcome credit', createdAt: now - 40 * DAY },
      { id: 'tx_2', type: 'usage', amount: -0.42, description: 'AI usage', createdAt: now - 2 * DAY },
    ],
    usage: {
      session: { usedPercent: 35, resetsAt: new Date(now + 3 * HOUR).toISOString() },
      weekly: { usedPercent: 12, resetsAt: new Date(now + 4 * DAY).toISOString() },
    },
    redeemed: new Map(), // CODE -> redeemedUntil
    linkedFacebook: false,
  };
  b.users.set(userId, a);
  return a;
}

export function seedBilling(b, users, now = Date.now()) {
  const [me, mate] = users;
  const mine = accountOf(b, me.id, now);
  mine.subscription = { tier: 'pro', status: 'active', interval: 'month', currentPeriodEnd: now + 20 * DAY, cancelAtPeriodEnd: false };
  accountOf(b, mate.id, now);
  const team = {
    id: randomUUID(),
    name: 'Nova’s team',
    ownerId: me.id,
    plan: 'team',
    status: 'active',
    interval: 'month',
    promoBoost: true,
    joinDomain: null,
    domainJoinEnabled: false,
    sharedProjectIds: [],
    landingProjectId: null,
    seats: { standard: 2, premium: 1 },
    pendingChange: null,
    members: [
      { userId: me.id, name: me.name, email: me.email, role: 'owner', seat: 'premium' },
      { userId: mate.id, name: mate.name, email: mate.email, role: 'member', seat: 'standard' },
    ],
    invites: [{ id: randomUUID(), email: 'ada@quellmoth.test', createdAt: now - DAY }],
  };
  b.teams.set(team.id, team);
  for (const c of [
    { code: 'WELCOME30', days: 30, tier: 'pro', validFrom: now - 10 * DAY, validTo: now + 60 * DAY, requireFacebook: false },
    { code: 'FRIENDS14', days: 14, tier: 'starter', validFrom: now - DAY, validTo: now + 30 * DAY, requireFacebook: true },
    { code: 'SPRING25', days: 30, tier: 'pro', validFrom: now - 300 * DAY, validTo: now - 200 * DAY, requireFacebook: false },
  ]) {
    b.coupons.set(c.code, c);
  }
  return { teamId: team.id };
}

// A seat request the service refuses, with its text; null when it is acceptable.
export function seatRefusal(standard, premium) {
  const whole = (n) => Number.isInteger(n) && n >= 0 && n <= MAX_SEATS;
  if (!whole(standard) || !whole(premium)) return 'Seat counts must be whole numbers between 0 and 500';
  if (standard + premium < MIN_SEATS) return 'Team pricing starts at 2 seats: invite a co-founder or your first hire';
  return null;
}

export function teamPrice(seats, interval) {
  return seats.standard * SEAT_PRICES.standard[interval] + seats.premium * SEAT_PRICES.premium[interval];
}

// Daily usage between two instants: a deterministic curve so that charts and totals repeat.
export function dailyUsage(startMs, endMs, now = Date.now(), seed = 1) {
  const from = Math.max(startMs, now - 120 * DAY);
  const days = [];
  for (let t = Math.floor(from / DAY) * DAY; t <= Math.min(endMs, now); t += DAY) {
    const n = Math.floor(t / DAY);
    const cost = money(((n * 37 * seed) % 11) / 10 + 0.15);
    days.push({ date: new Date(t).toISOString().slice(0, 10), cost, requests: ((n * 13) % 40) + 3 });
  }
  return days;
}

export function teamsOf(b, userId) {
  return [...b.teams.values()].filter((t) => t.members.some((m) => m.userId === userId));
}
