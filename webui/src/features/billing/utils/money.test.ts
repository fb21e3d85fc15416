import { describe, expect, it } from 'vitest';
import { AMOUNT_FORMAT_MESSAGE, forintFromCents, readAmount, formatPrice, roundCents, seatRefusal, teamPool, teamPrice, topUpEstimate, topUpRefusal } from './money';

describe('top-up bounds', () => {
  it.each([
    [4, 'Min amount is $5'],
    [5, null],
    [5000, null],
    [5001, 'Max amount is $5000'],
    [0, 'Min amount is $5'],
  ])('$%d -> %s', (amount, refused) => expect(topUpRefusal(amount)).toBe(refused));

  it.each([
    ['12.50', 1250],
    ['12,50', 1250],
    ['12,5', 1250],
    ['12.05', 1205],
    ['12', 1200],
    [' $25 ', 2500],
    ['5000.00', 500_000],
    ['0.07', 7],
  ])('%j is read as %d cents', (text, cents) => expect(readAmount(text)).toEqual({ ok: true, cents }));

  it.each(['', '12.505', '1,250.00', '1.250,00', '12.', '.50', 'abc', '1e3', '-5', '12 50', '$$5'])('%j is refused with a message', (text) =>
    expect(readAmount(text)).toEqual({ ok: false, message: AMOUNT_FORMAT_MESSAGE }),
  );
});

describe('seats', () => {
  it.each([
    [{ standard: 1, premium: 0 }, 'Team pricing starts at 2 seats: invite a co-founder or your first hire'],
    [{ standard: 501, premium: 0 }, 'Seat counts must be whole numbers between 0 and 500'],
    [{ standard: 2, premium: 1.5 }, 'Seat counts must be whole numbers between 0 and 500'],
    [{ standard: 0, premium: -1 }, 'Seat counts must be whole numbers between 0 and 500'],
    [{ standard: 0, premium: 2 }, null],
    [{ standard: 500, premium: 500 }, null],
  ])('%o -> %s', (seats, refused) => expect(seatRefusal(seats)).toBe(refused));

  it('the pool of 2 standard and 1 premium seats is 50 + 60 + 120', () => expect(teamPool({ standard: 2, premium: 1 })).toBe(230));

  it('a period’s price adds both kinds of seat', () => {
    expect(teamPrice({ standard: 2, premium: 1 }, 'month')).toBe(18_000);
    expect(teamPrice({ standard: 2, premium: 1 }, 'year')).toBe(172_800);
  });
});

describe('currency rounding', () => {
  it.each([
    [2000, 6400], // $20: 640,000 hundredths of forint, already round
    [199, 600], // 63,680 -> 60,000
    [1, 0], // 320 -> 0
    [16, 100], // 5,120 -> 10,000: half a step rounds up
    [3000, 9600],
    [115_200, 368_600], // 36,864,000 -> 36,860,000
  ])('%d cents are %d forint', (cents, forint) => expect(forintFromCents(cents)).toBe(forint));

  it.each([
    [1.005, 1.01],
    [4.999, 5],
    [-0.125, -0.13],
    [1.35, 1.35],
  ])('%d dollars to the cent is %d', (dollars, cents) => expect(roundCents(dollars)).toBe(cents));

  it('tax is 27% on top unless the address is valid; totals are to the cent', () => {
    expect(topUpEstimate(5, false)).toEqual({ subtotal: 5, tax: 1.35, total: 6.35 });
    expect(topUpEstimate(333, false)).toEqual({ subtotal: 333, tax: 89.91, total: 422.91 });
    expect(topUpEstimate(37, false)).toEqual({ subtotal: 37, tax: 9.99, total: 46.99 });
    expect(topUpEstimate(5000, true)).toEqual({ subtotal: 5000, tax: 0, total: 5000 });
    expect(topUpEstimate(12.5, false)).toEqual({ subtotal: 12.5, tax: 3.38, total: 15.88 });
  });

  it('whole dollars show without cents; forint in hundreds', () => {
    expect(formatPrice(2000)).toBe('$20');
    expect(formatPrice(28_800)).toBe('$288');
    expect(formatPrice(250)).toBe('$2.50');
    expect(formatPrice(115_200, 'HUF').replace(/\s/g, ' ')).toBe('368 600 Ft');
  });
});
