import { describe, expect, it } from 'vitest';
import { couponState } from './CouponPage';

const NOW = Date.parse('2026-12-16T12:00:00Z');
const window = { validFrom: '2026-12-01T00:00:00Z', validTo: '2026-12-31T00:00:00Z' };

describe('where a user stands with a coupon, from its own fields and {eligible, redeemedUntil}', () => {
  it.each([
    ['redeemed, even once the window closed', { ...window, validTo: '2026-12-02T00:00:00Z', requireFacebook: false }, { eligible: false, redeemedUntil: '2027-01-15T00:00:00Z' }, 'redeemed'],
    ['before its window', { ...window, validFrom: '2026-12-20T00:00:00Z', requireFacebook: false }, { eligible: false, redeemedUntil: null }, 'notYet'],
    ['after its window', { ...window, validTo: '2026-12-10T00:00:00Z', requireFacebook: true }, { eligible: false, redeemedUntil: null }, 'expired'],
    ['Facebook-only and not eligible yet: offers linking', { ...window, requireFacebook: true }, { eligible: false, redeemedUntil: null }, 'needsFacebook'],
    ['Facebook-only once linked', { ...window, requireFacebook: true }, { eligible: true, redeemedUntil: null }, 'eligible'],
    ['plain and eligible', { ...window, requireFacebook: false }, { eligible: true, redeemedUntil: null }, 'eligible'],
    ['plain and refused for another reason', { ...window, requireFacebook: false }, { eligible: false, redeemedUntil: null }, 'unavailable'],
  ])('%s', (_, info, status, state) => expect(couponState(info, status, NOW)).toBe(state));
});
