// The board's loading skeleton, drawn in the shape of the last board this user saw here, and the
// writer that keeps that shape: re-measured 300 ms after the board's size or content changes.
import { useEffect, useMemo, useRef } from 'react';
import type { BoardLayout } from '../logic/columns';
import { readLastSnapshot, readSnapshot, writeSnapshot, type BoardSnapshot, type Height } from '../logic/snapshot';

export const SNAPSHOT_DELAY_MS = 300;
const DEFAULT: BoardSnapshot = { width: 1000, maxWidth: 1104, columns: [[180, 120], [140, 160], [200]], band: [] };

const px = (h: Height) => (Array.isArray(h) ? h[0] : h);

export function BoardSkeleton({ userId, projectId }: { userId: string | null; projectId: string }) {
  // Read once per board, not on each of the renders the loading queries cause.
  const snap = useMemo(() => (userId ? readSnapshot(userId, projectId) : null) ?? readLastSnapshot() ?? DEFAULT, [userId, projectId]);
  return (
    <div className="board-columns board-skeleton" aria-busy="true" aria-label="Loading the board" style={{ maxWidth: snap.maxWidth, gridTemplateColumns: `repeat(${snap.columns.length || 1}, minmax(0, 1fr))` }}>
      {snap.columns.map((col, i) => (
        <div key={i} className="board-column">
          {col.map((h, j) => (
            <div key={j} className="skeleton-card" style={{ height: px(h) }} />
          ))}
        </div>
      ))}
    </div>
  );
}

const height = (el: Element) => Math.min(20_000, Math.max(1, Math.round((el as HTMLElement).offsetHeight)));

// Attach to the drawn columns; writes the snapshot once the drawing has settled.
export function useSnapshotWriter(opts: { userId: string | null; projectId: string; width: number; maxWidth: number; ready: boolean; layout: BoardLayout }) {
  const ref = useRef<HTMLDivElement>(null);
  const { userId, projectId, width, maxWidth, ready, layout } = opts;
  useEffect(() => {
    if (!ready || !userId || width <= 0) return;
    const t = setTimeout(() => {
      const el = ref.current;
      if (!el) return;
      const columns = [...el.querySelectorAll(':scope > .board-column')].map((c) => [...c.querySelectorAll(':scope > .board-item')].map(height));
      const band = [...(el.parentElement?.querySelectorAll(':scope > .board-band > .board-item') ?? [])].map(height);
      writeSnapshot(userId, projectId, { width: Math.round(width), maxWidth, columns, band });
    }, SNAPSHOT_DELAY_MS);
    return () => clearTimeout(t);
  }, [userId, projectId, width, maxWidth, ready, layout]);
  return ref;
}
