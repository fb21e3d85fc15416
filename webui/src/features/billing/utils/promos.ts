// Model promotions: a share off the price of some models, for a span of days. The table lives
// here (the backend serves the same one); the lookup picks the best live row for a model.
import type { Subscription, Team } from '../../../lib/api/router';

export interface PromoRow {
  family?: string; // a pattern of normalised model ids
  provider?: string; // a pattern of provider names
  rate: number; // fraction off
  starts: string; // YYYY-MM-DD, UTC
  ends: string; // YYYY-MM-DD, UTC, inclusive
  boostable?: boolean;
}

export const BOOST_REMAINING_PRICE_FACTOR = 0.667;

export const MODEL_PROMOS: PromoRow[] = [
  { family: 'claude-opus-5', rate: 0.85, starts: '2026-06-29', ends: '2026-09-13' },
  { family: 'claude-opus-5', rate: 0.8, starts: '2026-09-14', ends: '2026-11-21' },
  { family: 'gpt-6', rate: 0.6, starts: '2026-11-01', ends: '2027-01-31' },
  { provider: 'openrouter', rate: 0.5, starts: '2026-10-01', ends: '2027-03-31', boostable: false },
];

const DAY_MS = 86_400_000;
const BOOST_TIERS = new Set(['ultra', 'team', 'scale']);

// "anthropic/Claude-Opus-5.1 (Thinking)" -> "claude-opus-5-1"
export function normaliseModelId(model: string): string {
  const last = model.split('/').pop() ?? '';
  return last.toLowerCase().replace(/\./g, '-').replace(/\s*\([^)]*\)\s*$/, '').trim();
}

const midnight = (date: string) => Date.parse(`${date}T00:00:00Z`);

export function isLive(row: PromoRow, now: number): boolean {
  return midnight(row.starts) <= now && now < midnight(row.ends) + DAY_MS;
}

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function matches(row: PromoRow, modelId: string, provider: string | null): boolean {
  if (row.family && new RegExp(`^${escape(row.family)}(-\\d+)*$`).test(modelId)) return true;
  return !!row.provider && !!provider && new RegExp(row.provider, 'i').test(provider);
}

export function boostedRate(rate: number): number {
  return 1 - (1 - rate) * BOOST_REMAINING_PRICE_FACTOR;
}

export interface Promo {
  rate: number;
  endsAt: number; // the end of the row's last day, ms
  row: PromoRow;
}

export function promoFor(
  model: string,
  provider: string | null,
  { now = Date.now(), boosted = false, rows = MODEL_PROMOS }: { now?: number; boosted?: boolean; rows?: PromoRow[] } = {},
): Promo | null {
  const id = normaliseModelId(model);
  let best: Promo | null = null;
  for (const row of rows) {
    if (!isLive(row, now) || !matches(row, id, provider)) continue;
    const rate = boosted && row.boostable !== false ? boostedRate(row.rate) : row.rate;
    if (!best || rate > best.rate) best = { rate, endsAt: midnight(row.ends) + DAY_MS, row };
  }
  return best;
}

// An active ultra, team or scale subscription gives the boost, as does any of the user's teams.
export function hasPromoBoost(subscription: Subscription | null | undefined, teams: Team[] | null | undefined): boolean {
  const own = !!subscription && subscription.status === 'active' && BOOST_TIERS.has(subscription.tier);
  return own || (teams ?? []).some((t) => t.promoBoost);
}
