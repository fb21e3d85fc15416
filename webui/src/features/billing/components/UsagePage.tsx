// The usage page: the session and weekly windows, extra usage paid from credits, the daily usage
// chart, and the model promotions that make usage cheaper right now.
import { useMemo, useState } from 'react';
import type { UsageDay, UsageWindow } from '../../../lib/api/router';
import { useViewStore } from '../../../entities/projects';
import { useSetAllowExtraSpend } from '../api/optimistic';
import { useSubscription } from '../api/subscription';
import { useTeams } from '../api/teams';
import { usageRange, useUsage, type UsageSpan } from '../api/usage';
import { useUsageStatus } from '../api/usageStatus';
import { formatDollars } from '../utils/money';
import { usageChart, type UsageBar } from '../utils/usageChart';
import { MODEL_PROMOS, hasPromoBoost, isLive, promoFor } from '../utils/promos';
import { QueryView, Section, formatDate, formatDateTime } from './parts';

const SPANS: [UsageSpan, string][] = [
  ['7d', '7 days'],
  ['30d', '30 days'],
  ['90d', '90 days'],
  ['all', 'All time'],
];

function Meter({ label, window }: { label: string; window: UsageWindow }) {
  const used = Math.max(0, Math.round(window.usedPercent));
  return (
    <div className="meter">
      <div className="meter-head">
        <span>{label}</span>
        <span className={used >= 100 ? 'meter-value meter-full' : 'meter-value'}>{used}% used</span>
      </div>
      <div className="meter-track" role="progressbar" aria-label={`${label} used`} aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.min(used, 100)}>
        <div className="meter-fill" data-full={used >= 100 || undefined} style={{ width: `${Math.min(used, 100)}%` }} />
      </div>
      {window.resetsAt ? <span className="muted">Resets {formatDateTime(window.resetsAt)}</span> : null}
    </div>
  );
}

function Windows() {
  const projectId = useViewStore((s) => s.projectId);
  const status = useUsageStatus(projectId);
  const extra = useSetAllowExtraSpend();
  return (
    <Section id="usage-windows" title="Usage windows">
      <QueryView query={status} what="Usage status">
        {(s) => (
          <>
            <Meter label="Session window" window={s.session} />
            <Meter label="Weekly window" window={s.weekly} />
            <label className="switch-row">
              <span>
                <strong>Extra usage from credits</strong>
                <span className="muted">When a window is used up, keep working and pay from your credit balance.</span>
              </span>
              <button type="button" role="switch" aria-checked={s.allowExtraSpend} aria-label="Extra usage from credits" className="switch" onClick={() => extra.mutate({ allow: !s.allowExtraSpend })}>
                <span className="switch-thumb" />
              </button>
            </label>
          </>
        )}
      </QueryView>
    </Section>
  );
}

const CALENDAR_DAY = /^\d{4}-\d{2}-\d{2}$/;
const dateText = (date: string, long = false) =>
  CALENDAR_DAY.test(date) ? new Date(`${date}T00:00:00Z`).toLocaleDateString('en-US', { ...(long ? { year: 'numeric' } : {}), month: 'short', day: 'numeric', timeZone: 'UTC' }) : date;
const dayText = (b: UsageBar) => `${dateText(b.date, true)}: ${formatDollars(b.cost)}`;

function Chart({ days }: { days: UsageDay[] }) {
  const chart = useMemo(() => usageChart(days), [days]);
  const [pointed, setPointed] = useState<number | null>(null);
  if (days.length === 0) return <p className="muted">No usage in this period.</p>;
  const { bars, ticks, top, dated } = chart;
  const shown = bars[pointed ?? bars.length - 1]!;
  const peak = bars.reduce((a, b) => (b.cost > a.cost ? b : a), bars[0]!);
  const at = (v: number) => `${(v / top) * 100}%`;
  return (
    <figure className="usage-figure">
      <p className="usage-readout" aria-live="polite">
        <span>{dayText(shown)}</span>
        <span className="muted">Highest: {dayText(peak)}</span>
      </p>
      <div className="usage-plot">
        <div className="usage-axis" aria-hidden="true">
          {ticks.map((t) => (
            <span key={t} style={{ bottom: at(t) }}>
              {formatDollars(t)}
            </span>
          ))}
        </div>
        <div className="usage-area">
          <div className="usage-grid" aria-hidden="true">
            {ticks.map((t) => (
              <span key={t} style={{ bottom: at(t) }} />
            ))}
          </div>
          <ol className="usage-chart" aria-label="Daily usage" onPointerLeave={() => setPointed(null)}>
            {bars.map((b, i) => (
              <li key={b.date} className="usage-bar" data-pointed={pointed === i || undefined} title={dayText(b)} aria-label={dayText(b)} onPointerEnter={() => setPointed(i)}>
                <span style={{ height: b.cost > 0 ? at(b.cost) : 0 }} />
              </li>
            ))}
          </ol>
          <div className="usage-dates" aria-hidden="true">
            {dated.map((i) => (
              <span key={i} style={{ left: `${((i + 0.5) / bars.length) * 100}%` }}>
                {dateText(bars[i]!.date)}
              </span>
            ))}
          </div>
        </div>
      </div>
    </figure>
  );
}

function DailyUsage() {
  const [span, setSpan] = useState<UsageSpan>('30d');
  // The range is fixed when the span is picked, so the query's key stays the same between renders.
  const range = useMemo(() => usageRange(span, Date.now()), [span]);
  const usage = useUsage(range);
  return (
    <Section
      id="daily-usage"
      title="Daily usage"
      actions={
        <div className="segmented" role="group" aria-label="Period">
          {SPANS.map(([s, label]) => (
            <button key={s} type="button" aria-pressed={span === s} onClick={() => setSpan(s)}>
              {label}
            </button>
          ))}
        </div>
      }
    >
      <QueryView query={usage} what="Usage">
        {(u) => (
          <>
            <p className="usage-total">
              <strong>{formatDollars(u.total)}</strong> <span className="muted">of AI usage</span>
            </p>
            <Chart days={u.days} />
          </>
        )}
      </QueryView>
    </Section>
  );
}

function Promotions() {
  const subscription = useSubscription();
  const teams = useTeams();
  const boosted = hasPromoBoost(subscription.data, teams.data);
  const now = Date.now();
  const live = MODEL_PROMOS.filter((r) => isLive(r, now));
  return (
    <Section id="promotions" title="Model promotions">
      {live.length === 0 ? (
        <p className="muted">No model promotions are running right now.</p>
      ) : (
        <ul className="account-list">
          {live.map((r) => {
            const name = r.family ?? `${r.provider} models`;
            const promo = promoFor(r.family ?? 'x', r.provider ?? null, { now, boosted, rows: [r] });
            return (
              <li key={`${name}-${r.starts}`} className="account-row">
                <span className="account-row-main">
                  <strong>{name}</strong>
                  <span className="muted">until {formatDate(Date.parse(`${r.ends}T00:00:00Z`))}</span>
                  {boosted && r.boostable !== false ? <span className="badge">Boosted</span> : null}
                </span>
                <span className="amount">{Math.floor((promo?.rate ?? r.rate) * 1000) / 10}% off</span>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}

export function UsagePage() {
  return (
    <div className="account-grid">
      <Windows />
      <DailyUsage />
      <Promotions />
    </div>
  );
}
