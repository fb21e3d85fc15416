// "Scheduled": the user's wake-ups, one row each; a waiting todo's row opens it.
import { memo, useEffect, useState } from 'react';
import type { Wait } from '../../../lib/api/router';
import { useWorkspaceStore } from '../../../entities/workspace';
import { waitText } from '../logic/weights';

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;

export function relativeTime(ms: number): string {
  const m = Math.round(Math.abs(ms) / MINUTE);
  const text = m < 1 ? 'less than a minute' : m < 60 ? `${m} min` : `${Math.round(m / 60)} h`;
  return ms >= 0 ? `in ${text}` : `${text} ago`;
}

export function nextFiring(w: Wait, now: number): string {
  if (!w.nextFireAt) return w.hasWebhook ? 'on event' : '—';
  const at = new Date(w.nextFireAt);
  const soon = Math.abs(w.nextFireAt - now) < DAY;
  const time = soon
    ? at.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' })
    : at.toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });
  return soon ? `Next: ${time} (${relativeTime(w.nextFireAt - now)})` : `Next: ${time}`;
}

function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), MINUTE);
    return () => clearInterval(t);
  }, []);
  return now;
}

export const ScheduledCard = memo(function ScheduledCard({ waits, projectId }: { waits: readonly Wait[]; projectId: string }) {
  const now = useMinuteClock();
  return (
    <section className="board-card scheduled-card" aria-label="Scheduled">
      <header className="group-card-header">
        <h2 className="group-card-title">Scheduled</h2>
        <span className="group-card-count">{waits.length}</span>
      </header>
      <ul className="card-rows">
        {waits.map((w) => {
          const schedule = w.expr || '';
          return (
            <li key={w.waitId} className="card-row scheduled-row">
              <button type="button" className="scheduled-open" onClick={() => useWorkspaceStore.getState().openTodo(projectId, w.todoId)}>
                <span className="scheduled-text">{waitText(w)}</span>
                <span className="scheduled-when">{w.repeat ? schedule : `One-time event — ${schedule}`}</span>
                <span className="scheduled-next">{nextFiring(w, now)}</span>
                {w.repeat && w.hasWebhook ? <span className="scheduled-hook">Also fires on a webhook/event</span> : null}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
});
