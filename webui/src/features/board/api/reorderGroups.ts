import { useMemo } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { rpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import type { ProjectGroup } from '../../../lib/api/router';
import { OrderSaver } from '../logic/reorder';
import { patchGroups, refetchGroups } from './boardCache';

// The new order shows at once; saves go out one at a time, the last with the latest order.
export function useReorderGroups(projectId: string) {
  const qc = useQueryClient();
  const saver = useMemo(
    () =>
      new OrderSaver(
        (slugs) => rpc().project.reorderGroups.mutate({ projectId, slugs }),
        (latest) => {
          showError('Error', 'Failed to save the new group order');
          if (latest) void refetchGroups(qc, projectId);
        },
      ),
    [qc, projectId],
  );
  return (slugs: string[]) => {
    const rank = new Map(slugs.map((s, i) => [s, i]));
    patchGroups(qc, projectId, (groups) => groups.map((g: ProjectGroup) => (rank.has(g.slug) ? { ...g, order: rank.get(g.slug)! } : g)));
    saver.request(slugs);
  };
}
