import { useCallback } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import type { ProjectGroup } from '../../../lib/api/router';
import { groupsKey, patchGroups, refetchGroups } from './boardCache';

export type GroupPatch = Partial<Pick<ProjectGroup, 'name' | 'description' | 'pinned' | 'archived' | 'order'>>;

// Creates or changes a group in the cache at once; a failed save reloads the groups.
export function useUpsertGroup(projectId: string) {
  const qc = useQueryClient();
  const { mutateAsync } = useMutation(trpc.project.upsertGroup.mutationOptions());
  // One function while the project stays: the board's cards take it and are not drawn again.
  return useCallback(
    (slug: string, patch: GroupPatch, failure = 'Failed to save the group') => {
    const known = qc.getQueryData<ProjectGroup[]>(groupsKey(projectId))?.some((g) => g.slug === slug);
    patchGroups(qc, projectId, (groups) =>
      known ? groups.map((g) => (g.slug === slug ? { ...g, ...patch } : g)) : [...groups, { slug, name: '', archived: false, order: 0, total: 0, ...patch }],
    );
      return mutateAsync({ projectId, slug, ...patch }).catch(() => {
        showError('Error', failure);
        void refetchGroups(qc, projectId);
      });
    },
    [qc, projectId, mutateAsync],
  );
}
