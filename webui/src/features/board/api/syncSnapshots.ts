import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { TodoDetail, TodoPage } from '../../../lib/api/router';
import { rowInPages } from '../../../lib/api/todoLists';

// A loaded list row is newer news of its todo than an older cached snapshot: its fields (all but
// the message count, which the snapshot keeps with its messages) replace the snapshot's when
// they differ. Each snapshot is looked up in the pages, not the pages' rows walked for each change.
export function refreshSnapshots(qc: ReturnType<typeof useQueryClient>, pages: readonly TodoPage[]) {
  const cached = qc.getQueriesData<TodoDetail>({ queryKey: trpc.todo.get.pathKey() });
  for (const [key, snap] of cached) {
    const row = snap && rowInPages(pages, snap.id);
    if (!row) continue;
    const { messageCount: _m, ...fields } = row;
    const differs = (Object.keys(fields) as (keyof typeof fields)[]).some((k) => JSON.stringify(snap[k]) !== JSON.stringify(fields[k]));
    if (differs) qc.setQueryData<TodoDetail>(key, { ...snap, ...fields });
  }
}

export function useSnapshotRefresh(pages: readonly TodoPage[]) {
  const qc = useQueryClient();
  useEffect(() => refreshSnapshots(qc, pages), [qc, pages]);
}
