// The time map's axis and view: ticks at round local times spaced so their labels never
// crowd, and the shown span zoomed and panned inside the todos' whole range.
const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

// Steps a tick may be apart; months and years are calendar steps.
const STEPS: { ms: number; unit: 'min' | 'hour' | 'day' | 'month' | 'year'; n: number }[] = [
  { ms: MIN, unit: 'min', n: 1 },
  { ms: 5 * MIN, unit: 'min', n: 5 },
  { ms: 15 * MIN, unit: 'min', n: 15 },
  { ms: 30 * MIN, unit: 'min', n: 30 },
  { ms: HOUR, unit: 'hour', n: 1 },
  { ms: 3 * HOUR, unit: 'hour', n: 3 },
  { ms: 6 * HOUR, unit: 'hour', n: 6 },
  { ms: 12 * HOUR, unit: 'hour', n: 12 },
  { ms: DAY, unit: 'day', n: 1 },
  { ms: 2 * DAY, unit: 'day', n: 2 },
  { ms: 7 * DAY, unit: 'day', n: 7 },
  { ms: 14 * DAY, unit: 'day', n: 14 },
  { ms: 30 * DAY, unit: 'month', n: 1 },
  { ms: 91 * DAY, unit: 'month', n: 3 },
  { ms: 365 * DAY, unit: 'year', n: 1 },
];

export interface Tick {
  at: number;
  label: string;
  // The first tick of a new day (or of a new year, on a month axis): drawn stronger.
  major: boolean;
}

// The narrowest a tick's label may be given, in pixels.
export const TICK_MIN_PX = 96;

const dayLabel = (d: Date) => d.toLocaleDateString('en-US', { month: 'short', day: 'numeric' });
const timeLabel = (d: Date) => d.toLocaleTimeString('en-US', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });

// The first round time at or after `from`; rounding does not depend on `from` itself, so the
// ticks stay where they are while the view pans.
function firstTick(from: number, step: (typeof STEPS)[number]): Date {
  let d = new Date(from);
  d.setSeconds(0, 0);
  if (step.unit === 'min') d.setMinutes(d.getMinutes() - (d.getMinutes() % step.n));
  else if (step.unit === 'hour') d.setHours(d.getHours() - (d.getHours() % step.n), 0);
  else {
    d.setHours(0, 0);
    if (step.unit === 'day') {
      const dayNumber = Math.floor((d.getTime() - d.getTimezoneOffset() * MIN) / DAY);
      d.setDate(d.getDate() - (((dayNumber % step.n) + step.n) % step.n));
    } else {
      d.setDate(1);
      if (step.unit === 'year') d.setMonth(0);
      else d.setMonth(d.getMonth() - (d.getMonth() % step.n));
    }
  }
  while (d.getTime() < from) d = advance(d, step);
  return d;
}

function advance(d: Date, step: (typeof STEPS)[number]): Date {
  const next = new Date(d);
  if (step.unit === 'min') next.setMinutes(next.getMinutes() + step.n);
  else if (step.unit === 'hour') next.setHours(next.getHours() + step.n);
  else if (step.unit === 'day') next.setDate(next.getDate() + step.n);
  else if (step.unit === 'month') next.setMonth(next.getMonth() + step.n, 1);
  else next.setFullYear(next.getFullYear() + 1, 0, 1);
  return next;
}

// Ticks inside [from, to] for an axis `px` pixels wide, in local time.
export function timeTicks(from: number, to: number, px: number): Tick[] {
  if (!(to > from) || !(px > 0)) return [];
  const perPx = (to - from) / px;
  const step = STEPS.find((s) => s.ms / perPx >= TICK_MIN_PX) ?? STEPS.at(-1)!;
  const ticks: Tick[] = [];
  let previous: Date | null = null;
  for (let d = firstTick(from, step); d.getTime() <= to && ticks.length < 500; d = advance(d, step)) {
    let label: string;
    let major: boolean;
    if (step.unit === 'year') {
      label = String(d.getFullYear());
      major = true;
    } else if (step.unit === 'month') {
      major = d.getMonth() === 0 || previous === null;
      label = d.toLocaleDateString('en-US', major ? { month: 'short', year: 'numeric' } : { month: 'short' });
    } else if (step.unit === 'day') {
      major = previous === null || d.getMonth() !== previous.getMonth();
      label = dayLabel(d);
    } else {
      major = previous === null || d.getDate() !== previous.getDate();
      label = major ? `${dayLabel(d)} ${timeLabel(d)}` : timeLabel(d);
    }
    ticks.push({ at: d.getTime(), label, major });
    previous = d;
  }
  return ticks;
}

// The smallest span the map zooms to.
export const MIN_SPAN_MS = 10 * MIN;

// `span` zoomed by `factor` (above 1: out) around the point at `anchor` (0 to 1 of the span),
// kept inside `full` and no narrower than the smallest span.
export function zoomSpan(span: readonly [number, number], full: readonly [number, number], factor: number, anchor = 0.5): [number, number] {
  const width = span[1] - span[0];
  const fullWidth = full[1] - full[0];
  const next = Math.min(fullWidth, Math.max(MIN_SPAN_MS, width * factor));
  const at = span[0] + width * Math.min(1, Math.max(0, anchor));
  return panSpan([at - next * anchor, at - next * anchor + next], full, 0);
}

// How much one wheel event zooms: a mouse's notch (100 px) by `step`, a touchpad's many small
// deltas by as much in all, so a swipe does not fly to the narrowest span. Lines and pages
// (`deltaMode` 1 and 2) count as 40 and 800 px; above 1 zooms out.
export function wheelZoomFactor(deltaY: number, deltaMode: number, step: number): number {
  const px = deltaY * (deltaMode === 1 ? 40 : deltaMode === 2 ? 800 : 1);
  return step ** Math.min(2, Math.max(-2, px / 100));
}

// `span` moved by `shift` ms, kept inside `full`.
export function panSpan(span: readonly [number, number], full: readonly [number, number], shift: number): [number, number] {
  const width = Math.min(span[1] - span[0], full[1] - full[0]);
  const from = Math.min(full[1] - width, Math.max(full[0], span[0] + shift));
  return [from, from + width];
}

// The todos' whole range, with a little room at both ends so no bar starts on the edge.
export function fullRange(times: readonly number[]): [number, number] {
  const valid = times.filter((t) => Number.isFinite(t) && t > 0);
  if (valid.length === 0) return [0, MIN_SPAN_MS];
  let lo = valid[0]!;
  let hi = valid[0]!;
  for (const t of valid) {
    if (t < lo) lo = t;
    if (t > hi) hi = t;
  }
  const width = Math.max(hi - lo, MIN_SPAN_MS);
  const pad = width * 0.02;
  return [lo - pad, lo + width + pad];
}
