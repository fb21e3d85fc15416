// Machines the backend refused to reach although their listed state said they were online: the
// list is read again at once, and until a call on the machine succeeds (or the user checks it
// again) the page shows the machine as offline, so its dot and the refusal agree. Only what is
// shown changes: what still works on the machine stays offered.
import { create } from 'zustand';
import { queryClient } from '../../lib/api/queryClient';
import { trpc } from '../../lib/api/trpc';

interface UnreachableState {
  ids: ReadonlySet<string>;
}

export const useUnreachable = create<UnreachableState>(() => ({ ids: new Set() }));

// The backend's refusal of a machine that is not connected ("Device is offline").
export const isOfflineRefusal = (e: unknown): boolean => {
  const message = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
  return /\b(is )?offline\b|not connected/i.test(message);
};

const relist = () => {
  for (const key of [trpc.device.list.pathKey(), trpc.device.cloud.pathKey(), trpc.edge.list.pathKey()]) void queryClient().invalidateQueries({ queryKey: key });
};

export function markUnreachable(id: string): void {
  useUnreachable.setState((s) => (s.ids.has(id) ? s : { ids: new Set([...s.ids, id]) }));
  relist();
}

export function markReachable(id: string, { relisted = false } = {}): void {
  useUnreachable.setState((s) => {
    if (!s.ids.has(id)) return s;
    const ids = new Set(s.ids);
    ids.delete(id);
    return { ids };
  });
  if (relisted) relist();
}

export const useIsUnreachable = (id: string) => useUnreachable((s) => s.ids.has(id));
