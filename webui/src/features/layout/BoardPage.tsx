// The board page: its header over the board's view, and the prompt dock at the bottom. The views
// themselves (cards, list, time) and the composer are modules of their own, placed here.
import { useMemo } from 'react';
import { useAuthStore } from '../auth';
import { useProjectList } from '../projects';
import { BoardView } from '../board';
import { Composer } from '../composer';
import { CorvaneDock } from '../corvane';
import { useFirstDisplayOnboarding } from '../onboarding';
import { useLayoutStore } from './layoutStore';
import { BoardHeader } from './BoardHeader';
import { PromptDock } from './PromptDock';
import { useBoardData, usePeopleFilterSaver } from './useBoardData';

export function BoardPage({ projectId, readOnly }: { projectId: string | null; readOnly: boolean }) {
  const user = useAuthStore((s) => s.appUser);
  const projects = useProjectList();
  const { list, todos, members, people, isSetupAgent } = useBoardData(projectId);
  const savePeople = usePeopleFilterSaver(projectId);
  const project = projects.data?.find((p) => p.id === projectId);
  const { searchText, starredOnly, showArchivedGroups } = useLayoutStore();
  const filters = useMemo(() => ({ searchText, starredOnly, showArchived: showArchivedGroups, people }), [searchText, starredOnly, showArchivedGroups, people]);
  useFirstDisplayOnboarding({ userId: user?.id ?? null, projectId, boardTodoCount: list.isSuccess ? todos.length : undefined, enabled: !readOnly });
  if (projects.data && !projectId) {
    return (
      <section className="board-page board-empty" aria-label="Board">
        <h1 className="board-title">No projects yet</h1>
      </section>
    );
  }
  return (
    <section className="board-page" aria-label="Board">
      <BoardHeader
        project={project}
        todos={todos}
        hasMorePages={Boolean(list.hasNextPage)}
        members={members.data ?? []}
        meId={user?.id}
        people={people}
        onPeople={savePeople}
        isSetupAgent={isSetupAgent}
        readOnly={readOnly}
        loading={!projectId || list.isPending}
        projectId={projectId}
      />
      {projectId ? <BoardView projectId={projectId} project={project} readOnly={readOnly} filters={filters} isSetupAgent={isSetupAgent} /> : null}
      <PromptDock>{projectId && !readOnly ? <Composer variant="cta" projectId={projectId} composerKey={`board-${projectId}`} compact /> : null}</PromptDock>
      {projectId && !readOnly ? (
        <CorvaneDock projectId={projectId} userId={user?.id ?? null} boardLoaded={list.isSuccess} agentSettingsId={user?.projectIdToAgentId?.[projectId] ?? null} />
      ) : null}
    </section>
  );
}
