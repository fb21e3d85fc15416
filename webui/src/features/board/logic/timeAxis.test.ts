import { describe, expect, it } from 'vitest';
import { MIN_SPAN_MS, TICK_MIN_PX, fullRange, panSpan, timeTicks, wheelZoomFactor, zoomSpan } from './timeAxis';

const at = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();
const HOUR = 3_600_000;
const DAY = 24 * HOUR;

describe('the time map axis', () => {
  it.each([
    ['two hours on 1,000 px', at(2026, 12, 17, 9, 7), at(2026, 12, 17, 11, 7), 1000, ['Dec 17 09:15', '09:30', '09:45', '10:00']],
    ['three days on 1,000 px', at(2026, 12, 15, 10), at(2026, 12, 18, 10), 1000, ['Dec 15 12:00', 'Dec 16 00:00', '12:00', 'Dec 17 00:00']],
    ['a month on 800 px', at(2026, 11, 20), at(2026, 12, 20), 800, ['Nov 26', 'Dec 3', 'Dec 10', 'Dec 17']],
    ['two years on 800 px', at(2025, 3, 5), at(2027, 3, 5), 800, ['Apr 2025', 'Jul', 'Oct', 'Jan 2026']],
  ])('%s: round local times, labels that do not crowd, the day or year where it changes', (_name, from, to, px, first) => {
    const ticks = timeTicks(from, to, px);
    expect(ticks.slice(0, 4).map((t) => t.label)).toEqual(first);
    expect(ticks.every((t) => t.at >= from && t.at <= to)).toBe(true);
    const gaps = ticks.slice(1).map((t, i) => ((t.at - ticks[i]!.at) / (to - from)) * px);
    expect(Math.min(...gaps)).toBeGreaterThanOrEqual(TICK_MIN_PX * 0.9);
    expect(ticks.length).toBeGreaterThanOrEqual(3);
  });

  it('keeps its ticks in place while the view pans', () => {
    const a = timeTicks(at(2026, 12, 1), at(2026, 12, 15), 900).map((t) => t.at);
    const b = timeTicks(at(2026, 12, 1) + 5 * HOUR, at(2026, 12, 15) + 5 * HOUR, 900).map((t) => t.at);
    expect(b.filter((t) => a.includes(t)).length).toBeGreaterThanOrEqual(a.length - 1);
  });

  it('draws nothing for an empty span or width', () => {
    expect(timeTicks(5, 5, 800)).toEqual([]);
    expect(timeTicks(0, DAY, 0)).toEqual([]);
  });
});

describe('the time map view', () => {
  const full: [number, number] = [0, 100 * DAY];

  it('zooms around the pointed-at moment and stays inside the whole range', () => {
    expect(zoomSpan([40 * DAY, 60 * DAY], full, 0.5, 0.25)).toEqual([42.5 * DAY, 52.5 * DAY]);
    expect(zoomSpan([0, 10 * DAY], full, 100)).toEqual(full);
    expect(zoomSpan([90 * DAY, 100 * DAY], full, 2, 1)).toEqual([80 * DAY, 100 * DAY]);
    const tight = zoomSpan([0, MIN_SPAN_MS], full, 0.01);
    expect(tight[1] - tight[0]).toBe(MIN_SPAN_MS);
  });

  it.each([
    ['a mouse notch up zooms in one step', -100, 0, 1 / 1.5],
    ['a notch down zooms out one step', 100, 0, 1.5],
    ['three lines count as a notch and a bit', 3, 1, 1.5 ** 1.2],
    ['a page is capped at two steps', -1, 2, 1 / 1.5 ** 2],
  ])('the wheel: %s', (_name, deltaY, deltaMode, factor) => {
    expect(wheelZoomFactor(deltaY, deltaMode, 1.5)).toBeCloseTo(factor, 9);
  });

  it('a touchpad swipe of many small deltas zooms about as far as one notch, not to the narrowest span', () => {
    let span: [number, number] = [0, 100 * DAY];
    for (let i = 0; i < 50; i++) span = zoomSpan(span, full, wheelZoomFactor(-2, 0, 1.5));
    expect((span[1] - span[0]) / DAY).toBeCloseTo(100 / 1.5, 6);
  });

  it('pans no further than the ends', () => {
    expect(panSpan([10 * DAY, 20 * DAY], full, -30 * DAY)).toEqual([0, 10 * DAY]);
    expect(panSpan([80 * DAY, 90 * DAY], full, 30 * DAY)).toEqual([90 * DAY, 100 * DAY]);
  });

  it('spans the todos with a margin, skipping missing times', () => {
    const [lo, hi] = fullRange([at(2026, 12, 1), 0, Number.NaN, at(2026, 12, 11)]);
    expect(lo).toBeLessThan(at(2026, 12, 1));
    expect(hi).toBeGreaterThan(at(2026, 12, 11));
    expect(hi - lo).toBeLessThan(11 * DAY);
    expect(fullRange([])).toEqual([0, MIN_SPAN_MS]);
  });
});
