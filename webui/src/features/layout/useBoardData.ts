// The project's todos and members as the layout's parts read them.
import { useCallback, useMemo } from 'react';
import type { TodoPage } from '../../lib/api/router';
import { useInfiniteQuery, useQuery, type InfiniteData } from '@tanstack/react-query';
import { currentSettings, useAuthStore, useUserSettings } from '../../entities/auth';
import { agentSettingsListQuery } from '../../entities/agents';
import { useProjectMembers } from '../../entities/projects';
import { todoListQuery, useTodoList, type IsSetupAgent, type PeopleSelection } from '../../entities/todos';

const NONE: readonly TodoPage[] = [];

// The list's pages as the cache holds them: a write replaces only the page it changed. Reading
// them subscribes the component to every write into the list, which the list's state alone
// (pending, loaded) does not.
export const listPages = (list: { data?: { pages: readonly TodoPage[] } }): readonly TodoPage[] => list.data?.pages ?? NONE;

const loadedCount = (data: InfiniteData<TodoPage>) => data.pages.reduce((n, p) => n + p.items.length, 0);

// How many todos the list has loaded once it has; a write that keeps the count wakes nobody.
export function useLoadedTodoCount(projectId: string | null): number | undefined {
  const count = useInfiniteQuery({ ...todoListQuery(projectId ?? ''), enabled: Boolean(projectId), select: loadedCount });
  return count.isSuccess ? count.data : undefined;
}

// The groups are not among them: a query read by no one wakes its reader on every change of its
// state, and a status push asks for the groups again; the sidebar reads them itself.
export function useBoardData(projectId: string | null) {
  const list = useTodoList(projectId);
  const members = useProjectMembers(projectId);
  const agents = useQuery(agentSettingsListQuery());
  const settings = useUserSettings();
  const isSetupAgent: IsSetupAgent = useMemo(() => {
    const setup = new Set((agents.data ?? []).filter((a) => a.isSetupAgent).map((a) => a.id));
    return (id) => Boolean(id && setup.has(id));
  }, [agents.data]);
  const filters = (settings?.['todoContributorFilter'] ?? {}) as Record<string, string[] | undefined>;
  const people: PeopleSelection = projectId ? filters[projectId] : undefined;
  return { list, members, isSetupAgent, people };
}

// Saves the people filter of one project; `undefined` removes it (everyone).
export function usePeopleFilterSaver(projectId: string | null) {
  const update = useAuthStore((s) => s.updateUserSettingWithServer);
  return useCallback(
    (next: PeopleSelection) => {
      if (!projectId) return;
      const all = { ...((currentSettings()?.['todoContributorFilter'] ?? {}) as Record<string, string[]>) };
      if (next) all[projectId] = [...next];
      else delete all[projectId];
      void update({ todoContributorFilter: all }).catch(() => undefined);
    },
    [projectId, update],
  );
}
