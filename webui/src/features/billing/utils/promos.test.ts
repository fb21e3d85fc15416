import { describe, expect, it } from 'vitest';
import type { Subscription, Team } from '../../../lib/api/router';
import { boostedRate, hasPromoBoost, normaliseModelId, promoFor } from './promos';

const at = (iso: string) => Date.parse(iso);

describe('promotion lookup', () => {
  it.each([
    ['anthropic/Claude-Opus-5', 'claude-opus-5'],
    ['claude-opus-5.1 (thinking)', 'claude-opus-5-1'],
    ['models/GPT-6', 'gpt-6'],
  ])('%s normalises to %s', (raw, id) => expect(normaliseModelId(raw)).toBe(id));

  it('a promotion ending 2026-09-13 is live until 2026-09-14 00:00 UTC, when the next row takes over', () => {
    expect(promoFor('claude-opus-5', null, { now: at('2026-09-13T23:59:59.999Z') })).toMatchObject({ rate: 0.85, endsAt: at('2026-09-14T00:00:00Z') });
    expect(promoFor('claude-opus-5', null, { now: at('2026-09-14T00:00:00Z') })).toMatchObject({ rate: 0.8, endsAt: at('2026-11-22T00:00:00Z') });
    expect(promoFor('claude-opus-5', null, { now: at('2026-06-28T23:59:59Z') })).toBeNull();
    expect(promoFor('claude-opus-5', null, { now: at('2026-11-22T00:00:00Z') })).toBeNull();
  });

  it('families match their numbered variants only', () => {
    const now = at('2026-10-10T12:00:00Z');
    expect(promoFor('claude-opus-5-1-20261001', null, { now })?.rate).toBe(0.8);
    expect(promoFor('claude-opus-50', null, { now })).toBeNull();
    expect(promoFor('claude-opus-5-mini', null, { now })).toBeNull();
  });

  it('the boost takes 0.8 to 0.8666 while a non-boostable row stays 0.5', () => {
    const now = at('2026-10-10T12:00:00Z');
    expect(boostedRate(0.8)).toBeCloseTo(0.8666, 10);
    expect(promoFor('claude-opus-5', null, { now, boosted: true })?.rate).toBeCloseTo(0.8666, 10);
    expect(promoFor('some-model', 'OpenRouter', { now, boosted: true })?.rate).toBe(0.5);
    expect(promoFor('some-model', 'OpenRouter', { now })?.rate).toBe(0.5);
  });

  it('the highest rate wins when a family and a provider row both match', () => {
    const now = at('2026-11-05T00:00:00Z');
    expect(promoFor('gpt-6', 'openrouter', { now })?.rate).toBe(0.6);
    expect(promoFor('gpt-6', 'openrouter', { now, rows: [{ provider: 'open', rate: 0.7, starts: '2026-11-01', ends: '2026-11-30' }] })?.rate).toBe(0.7);
  });

  it('the boost comes with an active ultra, team or scale plan, or through a team', () => {
    const sub = (tier: string, status = 'active') => ({ tier, status, interval: 'month' }) as Subscription;
    const team = { promoBoost: true } as Team;
    expect([hasPromoBoost(sub('ultra'), []), hasPromoBoost(sub('scale'), []), hasPromoBoost(sub('pro'), []), hasPromoBoost(sub('ultra', 'canceled'), [])]).toEqual([true, true, false, false]);
    expect(hasPromoBoost(null, [team])).toBe(true);
    expect(hasPromoBoost(null, undefined)).toBe(false);
  });
});
