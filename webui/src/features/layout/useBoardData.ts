// The project's todos, members and groups as the layout's parts read them.
import { useMemo } from 'react';
import type { TodoPage } from '../../lib/api/router';
import { useQuery } from '@tanstack/react-query';
import { currentSettings, useAuthStore, useUserSettings } from '../../entities/auth';
import { agentSettingsListQuery } from '../../entities/agents';
import { useProjectGroups, useProjectMembers } from '../../entities/projects';
import { useTodoList, type IsSetupAgent, type PeopleSelection } from '../../entities/todos';

const NONE: readonly TodoPage[] = [];

export function useBoardData(projectId: string | null) {
  const list = useTodoList(projectId);
  const members = useProjectMembers(projectId);
  const groups = useProjectGroups(projectId);
  const agents = useQuery(agentSettingsListQuery());
  const settings = useUserSettings();
  // The pages as the cache holds them: a write replaces only the page it changed.
  const pages = list.data?.pages ?? NONE;
  const isSetupAgent: IsSetupAgent = useMemo(() => {
    const setup = new Set((agents.data ?? []).filter((a) => a.isSetupAgent).map((a) => a.id));
    return (id) => Boolean(id && setup.has(id));
  }, [agents.data]);
  const filters = (settings?.['todoContributorFilter'] ?? {}) as Record<string, string[] | undefined>;
  const people: PeopleSelection = projectId ? filters[projectId] : undefined;
  return { list, pages, members, groups, isSetupAgent, people };
}

// Saves the people filter of one project; `undefined` removes it (everyone).
export function usePeopleFilterSaver(projectId: string | null) {
  const update = useAuthStore((s) => s.updateUserSettingWithServer);
  return (next: PeopleSelection) => {
    if (!projectId) return;
    const all = { ...((currentSettings()?.['todoContributorFilter'] ?? {}) as Record<string, string[]>) };
    if (next) all[projectId] = [...next];
    else delete all[projectId];
    void update({ todoContributorFilter: all }).catch(() => undefined);
  };
}
