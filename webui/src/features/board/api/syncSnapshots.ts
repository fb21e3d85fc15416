import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { Todo, TodoDetail } from '../../../lib/api/router';

// A loaded list row is newer news of its todo than an older cached snapshot: its fields (all but
// the message count, which the snapshot keeps with its messages) replace the snapshot's when
// they differ.
export function refreshSnapshots(qc: ReturnType<typeof useQueryClient>, rows: readonly Todo[]) {
  const cached = qc.getQueriesData<TodoDetail>({ queryKey: trpc.todo.get.pathKey() });
  if (!cached.length) return;
  const byId = new Map(rows.map((r) => [r.id, r]));
  for (const [key, snap] of cached) {
    const row = snap && byId.get(snap.id);
    if (!row) continue;
    const { messageCount: _m, ...fields } = row;
    const differs = (Object.keys(fields) as (keyof typeof fields)[]).some((k) => JSON.stringify(snap[k]) !== JSON.stringify(fields[k]));
    if (differs) qc.setQueryData<TodoDetail>(key, { ...snap, ...fields });
  }
}

export function useSnapshotRefresh(rows: readonly Todo[]) {
  const qc = useQueryClient();
  useEffect(() => refreshSnapshots(qc, rows), [qc, rows]);
}
