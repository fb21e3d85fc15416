// The daily usage chart's shape: one bar per calendar day from the first reported day to the
// last (a day the backend leaves out cost nothing), a value axis rounded to a readable step, and
// the days that carry a date under the bars, spaced so their labels never crowd.
import type { UsageDay } from '../../../lib/api/router';

export interface UsageBar {
  date: string;
  cost: number;
}

export interface UsageChartModel {
  bars: UsageBar[];
  // Axis values from 0 up to the top of the chart, evenly spaced.
  ticks: number[];
  top: number;
  // Indexes of the bars whose date is written under the axis.
  dated: number[];
}

const DAY = 86_400_000;
const ISO_DAY = /^\d{4}-\d{2}-\d{2}$/;

const dayOf = (date: string) => (ISO_DAY.test(date) ? Date.parse(`${date}T00:00:00Z`) : NaN);

function everyDay(days: readonly UsageDay[]): UsageBar[] {
  const byDay = new Map<number, number>();
  const odd: UsageBar[] = [];
  for (const d of days) {
    const at = dayOf(d.date);
    const cost = Number.isFinite(d.cost) && d.cost > 0 ? d.cost : 0;
    if (Number.isNaN(at)) odd.push({ date: d.date, cost });
    else byDay.set(at, (byDay.get(at) ?? 0) + cost);
  }
  // Dates in another form cannot be placed on the calendar: they are drawn as they came.
  if (odd.length > 0 || byDay.size === 0) return days.map((d) => ({ date: d.date, cost: Number.isFinite(d.cost) && d.cost > 0 ? d.cost : 0 }));
  const first = Math.min(...byDay.keys());
  const last = Math.max(...byDay.keys());
  const bars: UsageBar[] = [];
  for (let t = first; t <= last; t += DAY) bars.push({ date: new Date(t).toISOString().slice(0, 10), cost: byDay.get(t) ?? 0 });
  return bars;
}

// The smallest of 1, 2, 2.5 or 5 times a power of ten that splits `max` into at most `parts`.
function niceStep(max: number, parts: number): number {
  const raw = max / parts;
  const power = 10 ** Math.floor(Math.log10(raw));
  for (const m of [1, 2, 2.5, 5, 10]) if (m * power >= raw) return m * power;
  return 10 * power;
}

export function usageChart(days: readonly UsageDay[], { maxDates = 7, parts = 4 } = {}): UsageChartModel {
  const bars = everyDay(days);
  const max = Math.max(0, ...bars.map((b) => b.cost));
  const step = max > 0 ? niceStep(max, parts) : 1;
  const top = max > 0 ? Math.ceil(max / step - 1e-9) * step : 1;
  const ticks: number[] = [];
  for (let v = 0; v <= top + step / 2; v += step) ticks.push(Math.round(v * 100) / 100);
  const every = Math.max(1, Math.ceil(bars.length / maxDates));
  const dated: number[] = [];
  // Counted back from the newest day, so today's date is always written.
  for (let i = bars.length - 1; i >= 0; i -= every) dated.unshift(i);
  return { bars, ticks, top, dated };
}
