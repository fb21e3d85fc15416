// The board page: its header over the board's view, and the prompt dock at the bottom. The views
// themselves (cards, list, time) and the composer are modules of their own, placed here.
import { useMemo, useRef, type ComponentProps } from 'react';
import { errorText } from '../../lib/errors';
import { isUnansweredFetch } from '../../lib/api/reachability';
import { useAppUser } from '../../entities/auth';
import { useProjectList, useViewStore } from '../../entities/projects';
import { BoardView } from '../board';
import { Composer, draftText } from '../composer';
import { CorvaneDock } from '../corvane';
import { useFirstDisplayOnboarding } from '../../entities/onboarding';
import { useLayoutStore } from '../../entities/layout';
import { BoardHeader } from './BoardHeader';
import { PromptDock } from './PromptDock';
import { listPages, useBoardData, useLoadedTodoCount, usePeopleFilterSaver } from './useBoardData';
import { useTodoList } from '../../entities/todos';
import { showDockCreated } from './dockCreated';
import { usePhoneScreen } from './usePhoneScreen';
import { useBoardInsets } from './boardInsets';

export function BoardPage({ projectId, readOnly }: { projectId: string | null; readOnly: boolean }) {
  const user = useAppUser();
  const projects = useProjectList();
  // The list's state only: its todos are read by the parts that show them (the header, the
  // board), so that a drop or a push does not draw the docks and the composer again.
  const { list, members, people, isSetupAgent } = useBoardData(projectId);
  const loadedCount = useLoadedTodoCount(projectId);
  const savePeople = usePeopleFilterSaver(projectId);
  const project = projects.data?.find((p) => p.id === projectId);
  const view = useViewStore();
  const phone = usePhoneScreen();
  const page = useRef<HTMLElement>(null);
  useBoardInsets(page, '.board-view');
  const { searchText, starredOnly, showArchivedGroups } = useLayoutStore();
  const filters = useMemo(() => ({ searchText, starredOnly, showArchived: showArchivedGroups, people }), [searchText, starredOnly, showArchivedGroups, people]);
  useFirstDisplayOnboarding({ userId: user?.id ?? null, projectId, boardTodoCount: loadedCount, enabled: !readOnly });
  // A list that failed is not an empty one: the user has projects the page could not read.
  if (!projects.data && projects.isError) {
    return <BoardFailure title="Your projects could not be loaded" error={projects.error} busy={projects.isFetching} onRetry={() => void projects.refetch()} />;
  }
  if (projectId && view.projectId === projectId && view.status === 'failed') {
    const title = project ? `“${project.name}” could not be loaded` : 'This project could not be loaded';
    // Projects dropped on the way here may be readable again too: the list is asked again.
    const retry = () => {
      view.retry();
      void projects.refetch();
    };
    return <BoardFailure title={title} error={view.error} busy={false} onRetry={retry} />;
  }
  if (projects.data && !projectId) {
    return (
      <section className="board-page board-empty" aria-label="Board">
        <h1 className="board-title">No projects yet</h1>
      </section>
    );
  }
  return (
    <section className="board-page" aria-label="Board" ref={page}>
      <ListedBoardHeader
        project={project}
        members={members.data ?? []}
        meId={user?.id}
        people={people}
        onPeople={savePeople}
        isSetupAgent={isSetupAgent}
        readOnly={readOnly}
        projectId={projectId}
      />
      {projectId ? <BoardView projectId={projectId} project={project} readOnly={readOnly} filters={filters} isSetupAgent={isSetupAgent} /> : null}
      <PromptDock>{projectId && !readOnly ? (
          <Composer
            variant="cta"
            projectId={projectId}
            composerKey={`board-${projectId}`}
            compact
            onCreated={(todoId) => showDockCreated(todoId, projectId, { phone, isEmpty: (id) => !draftText(id).trim() })}
          />
        ) : null}</PromptDock>
      {projectId && !readOnly ? (
        <CorvaneDock projectId={projectId} userId={user?.id ?? null} boardLoaded={list.isSuccess} agentSettingsId={user?.projectIdToAgentId?.[projectId] ?? null} />
      ) : null}
    </section>
  );
}

// The header over the list's loaded pages, which it counts.
function ListedBoardHeader(props: Omit<ComponentProps<typeof BoardHeader>, 'pages' | 'hasMorePages' | 'loading'>) {
  const list = useTodoList(props.projectId);
  return <BoardHeader {...props} pages={listPages(list)} hasMorePages={Boolean(list.hasNextPage)} loading={!props.projectId || list.isPending} />;
}

function BoardFailure({ title, error, busy, onRetry }: { title: string; error: unknown; busy: boolean; onRetry(): void }) {
  return (
    <section className="board-page board-empty" aria-label="Board">
      <div className="board-failure" role="alert">
        <h1 className="board-title">{title}</h1>
        <p>{errorText(error)}</p>
        {isUnansweredFetch(error) ? <p className="muted">The service did not answer. This screen loads again by itself as soon as it does.</p> : null}
        <button type="button" className="primary" disabled={busy} onClick={onRetry}>
          {busy ? 'Trying again…' : 'Try again'}
        </button>
      </div>
    </section>
  );
}
