// The board of one project: the group cards and the other board items packed into columns, with
// dragging between groups, group reordering, the emergency stop and the other views.
import { useState } from 'react';
import type { Project } from '../../../lib/api/router';
import type { IsSetupAgent } from '../../../entities/todos';
import { canReorder } from '../logic/reorder';
import { useBoardModel } from '../model/useBoardModel';
import type { BoardFilters } from '../model/types';
import { KillSwitchDialog, StopBanner, canPress } from './KillSwitch';
import { GroupInfoDialog, StarTodosDialog } from './GroupDialogs';
import { ListView } from './OtherViews';
import { TimeView } from './TimeView';
import { BoardSkeleton, useSnapshotWriter } from './BoardSkeleton';
import { BoardOptions, BoardToolbar } from './BoardToolbar';
import { BoardCanvas } from './BoardCanvas';
import { useInnerWidth } from './useInnerWidth';
import { useBoardViewer } from './useBoardViewer';
import { useBoardWrites } from './useBoardWrites';
import { useBoardDrag } from './useBoardDrag';
import { useGroupActions, type GroupDialog } from './useGroupActions';
import { useViewMode } from './useViewMode';

export const KILL_SWITCH_MIN_TODOS = 20;

export interface BoardViewProps {
  projectId: string;
  project: Project | undefined;
  readOnly: boolean;
  filters: BoardFilters;
  isSetupAgent: IsSetupAgent;
}

export function BoardView({ projectId, project, readOnly, filters, isSetupAgent }: BoardViewProps) {
  const viewer = useBoardViewer(projectId, project);
  const { userId, isOwner } = viewer;
  const { ref, width } = useInnerWidth();
  const model = useBoardModel({ projectId, userId, width, filters, isSetupAgent, readOnly, privateOffered: viewer.privateOffered });
  const { list, layout } = model;
  const mode = useViewMode(model.loaded, Boolean(list.hasNextPage), model.searching);
  const writes = useBoardWrites(projectId, viewer);
  const [reordering, setReordering] = useState(false);
  const [killOpen, setKillOpen] = useState(false);
  const [dialog, setDialog] = useState<GroupDialog | null>(null);
  const highestOrder = model.groups.data?.reduce((m, g) => Math.max(m, g.order), -1) ?? -1;
  const drag = useBoardDrag({ cards: model.cards, find: model.loaded.find, writes, highestOrder });
  const actions = useGroupActions({ projectId, readOnly, writes, searchWords: model.searchWords, toggleRows: model.toggle, openDialog: setDialog, writer: viewer });
  const snapshotRef = useSnapshotWriter({ userId, projectId, width, maxWidth: layout.maxWidth, ready: Boolean(list.data), layout });

  const ks = project?.killSwitch ?? null;
  const offerStop = !readOnly && (Boolean(ks) || model.loaded.count >= KILL_SWITCH_MIN_TODOS) && canPress(ks, isOwner);
  const reorderOffered = !readOnly && mode === 'board' && canReorder(model.cards, model.searching || model.filtered);
  const dialogCard = dialog && model.cards.find((c) => c.slug === dialog.slug);
  // Reordering is of the cards: the other views do not show its bar.
  const options = (
    <BoardOptions
      readOnly={readOnly}
      reordering={reordering && mode === 'board'}
      setReordering={setReordering}
      reorderOffered={reorderOffered}
      offerStop={offerStop}
      openStop={() => setKillOpen(true)}
    />
  );
  const inTimeHead = mode === 'time' && Boolean(list.data);

  return (
    <section className="board-view" ref={ref} data-mode={mode} aria-label="Board cards">
      {ks ? <StopBanner ks={ks} isOwner={isOwner} onResume={writes.kill.release} resuming={writes.kill.releasing} maxWidth={layout.maxWidth} /> : null}
      {inTimeHead ? null : (
        <BoardToolbar maxWidth={mode === 'list' ? undefined : layout.maxWidth} searching={model.searching}>
          {options}
        </BoardToolbar>
      )}
      {!list.data ? (
        list.isError ? (
          <div className="board-error" role="alert">
            <p>The todos didn’t load.</p>
            <button type="button" onClick={() => void list.refetch()}>
              Retry
            </button>
          </div>
        ) : (
          <BoardSkeleton userId={userId} projectId={projectId} />
        )
      ) : mode === 'list' ? (
        <ListView todos={model.shown()} projectId={projectId} />
      ) : mode === 'time' ? (
        <TimeView
          todos={model.shown()}
          projectId={projectId}
          hasMore={Boolean(list.hasNextPage)}
          loadMore={() => void list.fetchNextPage()}
          loading={list.isFetchingNextPage}
          tools={options}
        />
      ) : (
        <BoardCanvas
          model={model}
          projectId={projectId}
          readOnly={readOnly}
          actions={actions}
          drag={drag}
          writes={writes}
          reordering={reordering}
          highestOrder={highestOrder}
          columnsRef={snapshotRef}
        />
      )}
      {model.searching && list.data && model.cards.length === 0 ? <p className="card-empty">Nothing in this project matches the search.</p> : null}
      {list.hasNextPage && mode !== 'time' ? (
        <div className="board-more">
          <button type="button" onClick={() => void list.fetchNextPage()} disabled={list.isFetchingNextPage}>
            {list.isFetchingNextPage ? 'Loading…' : 'Load more'}
          </button>
        </div>
      ) : null}
      {killOpen ? <KillSwitchDialog ks={ks} isOwner={isOwner} onPress={writes.kill.press} onClose={() => setKillOpen(false)} /> : null}
      {dialog?.kind === 'info' && dialogCard ? (
        <GroupInfoDialog card={dialogCard} onClose={() => setDialog(null)} onSave={(name, description) => void writes.upsert(dialogCard.slug, { name, description })} />
      ) : null}
      {dialog?.kind === 'star' && dialogCard ? <StarTodosDialog card={dialogCard} onClose={() => setDialog(null)} onStar={writes.star} /> : null}
    </section>
  );
}
