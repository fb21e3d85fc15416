// The board's time map: one row per todo, newest on top, its bar running from when it was made
// to its last activity on a time axis. The overview strip below the legend holds the shown
// window: scrolling over it zooms, dragging the window pans. Only the rows in view are drawn,
// so thousands of todos scroll as smoothly as ten.
import { useEffect, useEffectEvent, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import type { Todo, TodoStatus } from '../../../lib/api/router';
import { useWorkspaceStore } from '../../../entities/workspace';
import { todoTitle } from '../logic/weights';
import { fullRange, panSpan, timeTicks, wheelZoomFactor, zoomSpan } from '../logic/timeAxis';
import { UNTITLED } from './TodoCardRow';

const ROW_PX = 28;
// Rows drawn beyond the visible ones, above and below.
const OVERSCAN = 8;
const HISTOGRAM_BINS = 120;
const ZOOM_STEP = 1.5;

type Lane = 'running' | 'needs' | 'done' | 'error' | 'other';

const LANES: [Lane, string][] = [
  ['running', 'Running or to do'],
  ['needs', 'Needs you'],
  ['done', 'Done'],
  ['error', 'Error'],
  ['other', 'Paused, scheduled or other'],
];

function laneOf(status: TodoStatus): Lane {
  switch (status) {
    case 'RUNNING':
    case 'COMPACTING':
    case 'STOPPING':
    case 'TODO':
      return 'running';
    case 'WAITING_FOR_USER':
    case 'REVIEW_REQUESTED':
    case 'READY':
      return 'needs';
    case 'DONE':
      return 'done';
    case 'ERROR':
      return 'error';
    default:
      return 'other';
  }
}

const when = (ms: number) => new Date(ms).toLocaleString('en-US', { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
const endOf = (t: Todo) => Math.max(t.lastActivityAt || t.createdAt, t.createdAt);

const open = (projectId: string, todoId: string) => useWorkspaceStore.getState().openTodo(projectId, todoId);

// The width of an element, followed as it changes.
function useWidth<T extends HTMLElement>(): [(el: T | null) => void, number] {
  const [el, setEl] = useState<T | null>(null);
  const [width, setWidth] = useState(0);
  useEffect(() => {
    if (!el) return;
    setWidth(el.clientWidth);
    if (typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(() => setWidth(el.clientWidth));
    ro.observe(el);
    return () => ro.disconnect();
  }, [el]);
  return [setEl, width];
}

interface TimeViewProps {
  todos: readonly Todo[];
  projectId: string;
  hasMore: boolean;
  loadMore(): void;
  loading: boolean;
  // The board's own options, at the end of the map's head row.
  tools?: ReactNode;
}

export function TimeView({ todos, projectId, hasMore, loadMore, loading, tools }: TimeViewProps) {
  const full = useMemo(() => fullRange(todos.flatMap((t) => [t.createdAt, endOf(t)])), [todos]);
  const [chosen, setChosen] = useState<[number, number] | null>(null);
  // A chosen window stays inside the range as more todos load.
  const span = chosen ? panSpan(chosen, full, 0) : full;
  const [from, to] = span;
  const width = to - from;
  const zoomed = width < full[1] - full[0] - 1;

  const rows = useMemo(() => todos.filter((t) => endOf(t) >= from && t.createdAt <= to).sort((a, b) => b.createdAt - a.createdAt), [todos, from, to]);
  const counts = useMemo(() => {
    const c: Record<Lane, number> = { running: 0, needs: 0, done: 0, error: 0, other: 0 };
    for (const t of todos) c[laneOf(t.status)]++;
    return c;
  }, [todos]);

  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(400);
  useEffect(() => {
    if (!scroller) return;
    setViewHeight(scroller.clientHeight);
    if (typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(() => setViewHeight(scroller.clientHeight));
    ro.observe(scroller);
    return () => ro.disconnect();
  }, [scroller]);
  const [trackRef, trackWidth] = useWidth<HTMLDivElement>();
  const ticks = useMemo(() => timeTicks(from, to, trackWidth || 600), [from, to, trackWidth]);

  const first = Math.max(0, Math.floor(scrollTop / ROW_PX) - OVERSCAN);
  const last = Math.min(rows.length, Math.ceil((scrollTop + viewHeight) / ROW_PX) + OVERSCAN);
  const pct = (ms: number) => ((ms - from) / width) * 100;
  // From the window as it is now, not as this render saw it: wheel events can come faster than
  // the map draws, and each one zooms on from the last. `at` is the moment under the pointer.
  const zoom = (factor: number, at?: number) =>
    setChosen((c) => {
      const s = c ? panSpan(c, full, 0) : full;
      return zoomSpan(s, full, factor, at === undefined ? 0.5 : (at - s[0]) / (s[1] - s[0]));
    });

  return (
    <div className="time-map">
      <div className="time-head">
        <ul className="time-legend" aria-label="Legend">
          {LANES.filter(([lane]) => counts[lane] > 0).map(([lane, label]) => (
            <li key={lane}>
              <span className="time-swatch" data-lane={lane} aria-hidden="true" />
              {label} <span className="muted">{counts[lane]}</span>
            </li>
          ))}
        </ul>
        <div className="time-tools">
          <div className="time-zoom" role="group" aria-label="Zoom">
            <button type="button" className="small" onClick={() => zoom(1 / ZOOM_STEP)}>
              Zoom in
            </button>
            <button type="button" className="small" disabled={!zoomed} onClick={() => zoom(ZOOM_STEP)}>
              Zoom out
            </button>
            <button type="button" className="small" disabled={!zoomed} onClick={() => setChosen(null)}>
              Show all
            </button>
          </div>
          {tools}
        </div>
      </div>
      <Overview todos={todos} full={full} span={span} onSpan={setChosen} onZoom={zoom} />
      <div className="time-foot">
        <p className="time-range" aria-live="polite">
          {when(from)} – {when(to)} · {rows.length === 1 ? '1 todo' : `${rows.length} todos`}
        </p>
        <p className="time-hint">Scroll over the strip to zoom · drag its window to pan</p>
      </div>
      <div className="time-chart" ref={setScroller} onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}>
        <div className="time-axis" aria-hidden="true">
          <span className="time-axis-label">Todo</span>
          <div className="time-axis-track" ref={trackRef}>
            {ticks.map((t) => (
              <span key={t.at} className="time-tick" data-major={t.major || undefined} style={{ left: `${pct(t.at)}%` }}>
                {t.label}
              </span>
            ))}
          </div>
        </div>
        <div className="time-grid" aria-hidden="true" style={{ height: rows.length * ROW_PX }}>
          {ticks.map((k) => (
            <span key={k.at} className="time-gridline" data-major={k.major || undefined} style={{ left: `${pct(k.at)}%` }} />
          ))}
        </div>
        <ol className="time-rows" aria-label="Todos over time, newest first" style={{ height: rows.length * ROW_PX }}>
          {rows.slice(first, last).map((t, i) => {
            const title = todoTitle(t) || UNTITLED;
            const start = Math.max(0, pct(t.createdAt));
            const end = Math.min(100, pct(endOf(t)));
            const dates = t.lastActivityAt > t.createdAt ? `${when(t.createdAt)} – ${when(endOf(t))}` : when(t.createdAt);
            return (
              <li key={t.id} className="time-row" style={{ top: (first + i) * ROW_PX }}>
                <button type="button" className="time-row-button" title={`${title}\n${dates}`} aria-label={`${title}, ${dates}`} onClick={() => open(projectId, t.id)}>
                  <span className="time-row-title">
                    <span className="status-dot" data-status={t.status} aria-hidden="true" />
                    <span className="time-row-text">{title}</span>
                  </span>
                  <span className="time-row-track">
                    <span className="time-bar" data-lane={laneOf(t.status)} style={{ left: `${start}%`, width: `max(6px, ${Math.max(0, end - start)}%)` }} />
                  </span>
                </button>
              </li>
            );
          })}
        </ol>
        {rows.length === 0 ? <p className="time-empty muted">No todo was active in this window.</p> : null}
      </div>
      {hasMore ? (
        <button type="button" onClick={loadMore} disabled={loading}>
          {loading ? 'Loading…' : 'Load older todos'}
        </button>
      ) : null}
    </div>
  );
}

// The whole range at a glance: how many todos were made when, and the shown window over it.
function Overview({ todos, full, span, onSpan, onZoom }: { todos: readonly Todo[]; full: [number, number]; span: [number, number]; onSpan(s: [number, number]): void; onZoom(factor: number, at?: number): void }) {
  const fullWidth = full[1] - full[0];
  const bins = useMemo(() => {
    const b = new Array<number>(HISTOGRAM_BINS).fill(0);
    for (const t of todos) {
      const i = Math.floor(((t.createdAt - full[0]) / fullWidth) * HISTOGRAM_BINS);
      if (i >= 0 && i < HISTOGRAM_BINS) b[i]!++;
    }
    return b;
  }, [todos, full, fullWidth]);
  const peak = Math.max(1, ...bins);
  const drag = useRef<{ x: number; span: [number, number]; width: number } | null>(null);
  const left = ((span[0] - full[0]) / fullWidth) * 100;
  const size = ((span[1] - span[0]) / fullWidth) * 100;

  // The wheel is listened to on the strip itself, not through React's onWheel: React listens to
  // wheels passively, so the board scrolled under the pointer at the same time, the strip moved
  // away from it, and the turn (and the ones after it) went to whatever came under the pointer.
  const [strip, setStrip] = useState<HTMLDivElement | null>(null);
  const wheel = useEffectEvent((e: WheelEvent) => {
    if (e.deltaY === 0 || !strip) return;
    e.preventDefault();
    const box = strip.getBoundingClientRect();
    onZoom(wheelZoomFactor(e.deltaY, e.deltaMode, ZOOM_STEP), full[0] + ((e.clientX - box.left) / box.width) * fullWidth);
  });
  useEffect(() => {
    if (!strip) return;
    const listener = (e: WheelEvent) => wheel(e);
    strip.addEventListener('wheel', listener, { passive: false });
    return () => strip.removeEventListener('wheel', listener);
  }, [strip]);
  const down = (e: PointerEvent<HTMLDivElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    const atFull = full[0] + ((e.clientX - box.left) / box.width) * fullWidth;
    let start = span;
    // A press outside the window first moves the window there.
    if (atFull < span[0] || atFull > span[1]) {
      start = panSpan(span, full, atFull - (span[0] + span[1]) / 2);
      onSpan(start);
    }
    drag.current = { x: e.clientX, span: start, width: box.width };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const move = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    onSpan(panSpan(d.span, full, ((e.clientX - d.x) / d.width) * fullWidth));
  };
  const end = () => (drag.current = null);
  const keys = (e: KeyboardEvent<HTMLDivElement>) => {
    const step = (span[1] - span[0]) / 5;
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') onSpan(panSpan(span, full, e.key === 'ArrowLeft' ? -step : step));
    else if (e.key === '+' || e.key === '=') onZoom(1 / ZOOM_STEP);
    else if (e.key === '-') onZoom(ZOOM_STEP);
    else return;
    e.preventDefault();
  };
  return (
    <div className="time-overview" ref={setStrip} role="group" aria-label="Time overview" onPointerDown={down} onPointerMove={move} onPointerUp={end} onPointerCancel={end}>
      <div className="time-histogram" aria-hidden="true">
        {bins.map((n, i) => (
          <span key={i} style={{ height: `${(n / peak) * 100}%` }} />
        ))}
      </div>
      <div
        className="time-window"
        role="slider"
        tabIndex={0}
        aria-label="Shown time window"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(left)}
        aria-valuetext={`${when(span[0])} – ${when(span[1])}`}
        onKeyDown={keys}
        style={{ left: `${left}%`, width: `${size}%` }}
      />
    </div>
  );
}
