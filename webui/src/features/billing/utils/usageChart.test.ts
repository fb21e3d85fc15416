import { describe, expect, it } from 'vitest';
import { usageChart } from './usageChart';

const day = (date: string, cost: number) => ({ date, cost });

describe('the daily usage chart', () => {
  it('has a bar for every day between the first and the last, a left-out day at nothing', () => {
    const { bars } = usageChart([day('2026-02-27', 1), day('2026-03-02', 2), day('2026-03-02', 0.5)]);
    expect(bars).toEqual([day('2026-02-27', 1), day('2026-02-28', 0), day('2026-03-01', 0), day('2026-03-02', 2.5)]);
  });

  it.each([
    ['cents', 0.83, [0, 0.25, 0.5, 0.75, 1]],
    ['dollars', 7.2, [0, 2, 4, 6, 8]],
    ['an exact step', 40, [0, 10, 20, 30, 40]],
    ['nothing spent', 0, [0, 1]],
  ])('rounds the value axis to a readable step (%s)', (_name, max, ticks) => {
    const chart = usageChart([day('2026-03-01', max / 2), day('2026-03-02', max)]);
    expect(chart.ticks).toEqual(ticks);
    expect(chart.top).toBe(ticks.at(-1));
    expect(chart.top).toBeGreaterThanOrEqual(max);
  });

  it.each([1, 7, 8, 30, 90, 121])('dates at most 7 of %i days, evenly, always the newest', (n) => {
    const days = Array.from({ length: n }, (_, i) => day(new Date(Date.UTC(2026, 0, 1 + i)).toISOString().slice(0, 10), i % 3));
    const { dated, bars } = usageChart(days);
    expect(bars).toHaveLength(n);
    expect(dated.length).toBeLessThanOrEqual(7);
    expect(dated.at(-1)).toBe(n - 1);
    const gaps = new Set(dated.slice(1).map((d, i) => d - dated[i]!));
    expect(gaps.size).toBeLessThanOrEqual(1);
  });

  it('keeps days in another form as they came, and a negative or broken cost as nothing', () => {
    const { bars } = usageChart([day('week 9', 2), day('2026-03-02', Number.NaN), day('2026-03-03', -1)]);
    expect(bars).toEqual([day('week 9', 2), day('2026-03-02', 0), day('2026-03-03', 0)]);
  });
});
