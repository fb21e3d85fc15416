// The board's writes into the cached groups of one project, and the one error toast a failed
// write shows.
import type { QueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { showError } from '../../../components/ui/toast';
import type { ProjectGroup } from '../../../lib/api/router';

export const groupsKey = (projectId: string) => trpc.project.groups.queryKey({ projectId });

export function patchGroups(qc: QueryClient, projectId: string, fn: (groups: ProjectGroup[]) => ProjectGroup[]) {
  qc.setQueryData<ProjectGroup[]>(groupsKey(projectId), (old) => (old ? fn(old) : old));
}

export const refetchGroups = (qc: QueryClient, projectId: string) => qc.invalidateQueries({ queryKey: groupsKey(projectId) });

export const failed = (fallback: string) => (e: unknown) => showError('Error', errorText(e) || fallback);
