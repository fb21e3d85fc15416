// The board's other views of the same todos: a list, newest first, and a time map of when each
// todo was active.
import { useMemo, useRef, useState, type PointerEvent, type WheelEvent } from 'react';
import type { Todo } from '../../../lib/api/router';
import { useWorkspaceStore } from '../../../entities/workspace';
import { todoTitle } from '../logic/weights';
import { UNTITLED } from './TodoCardRow';

const open = (projectId: string, todoId: string) => useWorkspaceStore.getState().openTodo(projectId, todoId);

export function ListView({ todos, projectId }: { todos: readonly Todo[]; projectId: string }) {
  const sorted = useMemo(() => [...todos].sort((a, b) => b.createdAt - a.createdAt), [todos]);
  return (
    <ol className="timeline-list" aria-label="Todos, newest first">
      {sorted.map((t) => (
        <li key={t.id} className="card-row" data-status={t.status}>
          <span className="status-dot" data-status={t.status} aria-hidden="true" />
          <button type="button" className="timeline-title" onClick={() => open(projectId, t.id)}>
            {todoTitle(t) || UNTITLED}
          </button>
          <time className="timeline-date" dateTime={new Date(t.createdAt).toISOString()}>
            {new Date(t.createdAt).toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' })}
          </time>
        </li>
      ))}
    </ol>
  );
}

export function TimeView({ todos, projectId, hasMore, loadMore, loading }: { todos: readonly Todo[]; projectId: string; hasMore: boolean; loadMore(): void; loading: boolean }) {
  const [span, setSpan] = useState<[number, number] | null>(null);
  const drag = useRef<{ x: number; span: [number, number] } | null>(null);
  const full = useMemo<[number, number]>(() => {
    const times = todos.flatMap((t) => [t.createdAt, t.lastActivityAt]);
    const lo = Math.min(...times);
    const hi = Math.max(...times);
    return times.length ? [lo, Math.max(hi, lo + 60_000)] : [0, 1];
  }, [todos]);
  const [from, to] = span ?? full;
  const width = to - from;
  const zoom = (e: WheelEvent) => {
    const factor = e.deltaY > 0 ? 1.2 : 1 / 1.2;
    const mid = (from + to) / 2;
    setSpan([mid - (width * factor) / 2, mid + (width * factor) / 2]);
  };
  const down = (e: PointerEvent<HTMLDivElement>) => {
    drag.current = { x: e.clientX, span: [from, to] };
  };
  const move = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    const shift = ((e.clientX - d.x) / e.currentTarget.clientWidth) * (d.span[1] - d.span[0]);
    setSpan([d.span[0] - shift, d.span[1] - shift]);
  };
  return (
    <div className="time-map">
      <p className="time-hint">Scroll to zoom · drag the window to pan</p>
      <div className="time-lanes" onWheel={zoom} onPointerDown={down} onPointerMove={move} onPointerUp={() => (drag.current = null)} onPointerLeave={() => (drag.current = null)}>
        {todos.map((t) => {
          const left = ((t.createdAt - from) / width) * 100;
          const right = ((Math.max(t.lastActivityAt, t.createdAt) - from) / width) * 100;
          if (right < 0 || left > 100) return null;
          return (
            <button
              key={t.id}
              type="button"
              className="time-bar"
              data-status={t.status}
              title={todoTitle(t) || UNTITLED}
              style={{ left: `${Math.max(0, left)}%`, width: `max(6px, ${Math.min(100, right) - Math.max(0, left)}%)` }}
              onClick={() => open(projectId, t.id)}
            >
              {todoTitle(t) || UNTITLED}
            </button>
          );
        })}
      </div>
      {hasMore ? (
        <button type="button" onClick={loadMore} disabled={loading}>
          {loading ? 'Loading…' : 'Load older todos'}
        </button>
      ) : null}
    </div>
  );
}
