// Amounts as the account pages show and check them: dollar amounts to the cent, prices in cents,
// forint prices from the dollar cents, the top-up's bounds and estimate, and the team's pool.
import { BASE_POOL, MAX_AMOUNT, MAX_SEATS, MIN_AMOUNT, MIN_SEATS, SEATS, TAX_RATE, type SeatKind } from './plans';

export type Currency = 'USD' | 'HUF';
export type Interval = 'month' | 'year';

const FORINT_PER_DOLLAR = 320;

// Rounds half away from zero at the cent, past binary noise (1.005 is 1.01, not 1.00).
export function roundCents(dollars: number): number {
  return Math.sign(dollars) * Math.round(Math.abs(dollars) * 100 + 1e-9) / 100;
}

// Forint prices are quoted in hundreds: the cents × 320 (forint hundredths), to the nearest 10,000.
export function forintFromCents(cents: number): number {
  return (Math.round((cents * FORINT_PER_DOLLAR) / 10_000) * 10_000) / 100;
}

const usd = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' });
const usdWhole = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD', maximumFractionDigits: 0 });
const huf = new Intl.NumberFormat('hu-HU', { style: 'currency', currency: 'HUF', maximumFractionDigits: 0 });

export function formatDollars(dollars: number): string {
  return usd.format(roundCents(dollars));
}

// A price in cents: whole dollars without decimals, forint in hundreds.
export function formatPrice(cents: number, currency: Currency = 'USD'): string {
  if (currency === 'HUF') return huf.format(forintFromCents(cents));
  return cents % 100 === 0 ? usdWhole.format(cents / 100) : usd.format(cents / 100);
}

export type AmountReading = { ok: true; cents: number } | { ok: false; message: string };

export const AMOUNT_FORMAT_MESSAGE = 'Enter the amount in dollars and cents, such as 12.50';

// An amount as the user wrote it: whole dollars, or dollars and up to two decimals after a point
// or a comma (the decimal comma of many locales). Read in whole cents, so nothing is rounded
// away; anything else (thousands separators, a third decimal, letters) is refused, never guessed.
export function readAmount(text: string): AmountReading {
  const m = /^\$?\s*(\d{1,7})(?:[.,](\d{1,2}))?$/.exec(text.trim());
  if (!m) return { ok: false, message: AMOUNT_FORMAT_MESSAGE };
  const cents = Number(m[1]) * 100 + Number((m[2] ?? '').padEnd(2, '0'));
  return { ok: true, cents };
}

export function topUpRefusal(amount: number): string | null {
  if (!Number.isFinite(amount) || amount < MIN_AMOUNT) return `Min amount is $${MIN_AMOUNT}`;
  if (amount > MAX_AMOUNT) return `Max amount is $${MAX_AMOUNT}`;
  return null;
}

export interface Estimate {
  subtotal: number;
  tax: number;
  total: number;
}

// Tax is added on top unless the billing address is one the service invoices without it.
export function topUpEstimate(amount: number, addressValid: boolean): Estimate {
  const tax = addressValid ? 0 : roundCents(amount * TAX_RATE);
  return { subtotal: amount, tax, total: roundCents(amount + tax) };
}

export type Seats = Record<SeatKind, number>;

export function seatRefusal(seats: Seats): string | null {
  const whole = (n: number) => Number.isInteger(n) && n >= 0 && n <= MAX_SEATS;
  if (!whole(seats.standard) || !whole(seats.premium)) return `Seat counts must be whole numbers between 0 and ${MAX_SEATS}`;
  if (seats.standard + seats.premium < MIN_SEATS) return 'Team pricing starts at 2 seats: invite a co-founder or your first hire';
  return null;
}

// Dollars of AI usage the team shares each month.
export function teamPool(seats: Seats): number {
  return BASE_POOL + seats.standard * SEATS.standard.pool + seats.premium * SEATS.premium.pool;
}

export function teamPrice(seats: Seats, interval: Interval): number {
  const key = interval === 'year' ? 'yearly' : 'monthly';
  return seats.standard * SEATS.standard[key] + seats.premium * SEATS.premium[key];
}
