// A machine's own folders, which every agent works in unless it has folders of its own there. A device's edges follow it; an edge without a device is saved on its own. The
// lists show the change at once and put it back with an "Error" toast when it is refused.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { showError } from '../../../components/ui/toast';
import { optimisticCache, type CacheSnapshot } from '../../../lib/api/optimistic';
import { rpc, trpc } from '../../../lib/api/trpc';
import type { Device, Edge } from '../../../lib/api/router';
import { errorText } from '../../../lib/errors';

export interface FolderChange {
  kind: 'device' | 'edge';
  id: string;
  paths: string[];
}

const FAILURE = { device: 'Failed to update device workspace paths', edge: 'Failed to update edge' } as const;

export function useSaveMachineFolders() {
  const qc = useQueryClient();
  const devices = [trpc.device.list.pathKey(), trpc.device.cloud.pathKey()].map((k) => optimisticCache<Device[]>(qc, k));
  const edges = optimisticCache<Edge[]>(qc, trpc.edge.list.pathKey());
  return useMutation({
    mutationFn: async (c: FolderChange): Promise<void> => {
      if (c.kind === 'device') await rpc().device.setWorkspacePaths.mutate({ id: c.id, paths: c.paths });
      else await rpc().edge.update.mutate({ edgeId: c.id, updates: { workspacepaths: c.paths } });
    },
    onMutate: (c): { before: CacheSnapshot[] } => {
      const before = devices.map((d) => d.apply((list) => list?.map((x) => (c.kind === 'device' && x.id === c.id ? { ...x, workspacePaths: c.paths } : x))));
      before.push(
        edges.apply((list) =>
          list?.map((e) => ((c.kind === 'edge' ? e.id === c.id : e.deviceId === c.id) ? { ...e, workspacepaths: c.paths, ...(e.workspacePaths ? { workspacePaths: c.paths } : {}) } : e)),
        ),
      );
      return { before };
    },
    onError: (e, c, context) => {
      [...devices, edges].forEach((cache, i) => cache.restore(context?.before[i]));
      showError('Error', `${FAILURE[c.kind]}: ${errorText(e)}`);
    },
    onSettled: () => Promise.all([...devices, edges].map((cache) => cache.refetch())),
  });
}
