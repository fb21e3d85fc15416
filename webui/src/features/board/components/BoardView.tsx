// The board of one project: the group cards and the other board items packed into columns, with
// dragging between groups, group reordering, the emergency stop and the other views.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  pointerWithin,
  rectIntersection,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
  type DragStartEvent,
} from '@dnd-kit/core';
import type { Project, Todo } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../../components/ui/dropdown-menu';
import { agentSettingsListQuery } from '../../../entities/agents';
import { useAppUser } from '../../../entities/auth';
import { effectiveViewMode, offeredViewModes, type IsSetupAgent } from '../../../entities/todos';
import { patchListedTodo } from '../../../lib/api/todoLists';
import { PRIVATE_SLUG, UNSORTED_SLUG, isReorderable, newGroupSlug } from '../logic/groups';
import { canReorder, reorderedSlugs } from '../logic/reorder';
import { isChromeCard, todoTitle } from '../logic/weights';
import { useCreateTodo, useUiStore } from '../../../entities/board';
import { useMoveTodo } from '../api/moveTodo';
import { useUpsertGroup } from '../api/upsertGroup';
import { useReorderGroups } from '../api/reorderGroups';
import { useKillSwitch } from '../api/killSwitch';
import { useProposals } from '../api/proposals';
import { useDeleteSurface } from '../api/deleteSurface';
import { useAutoGroup } from '../api/autoGroup';
import { useBoardModel, type BoardFilters, type BoardItem } from './useBoardModel';
import { GroupCardView, type GroupActions } from './GroupCardView';
import { ScheduledCard } from './ScheduledCard';
import { SurfaceCard } from './SurfaceCard';
import { AddDeviceCard, DeviceCard, DevicesFailedCard, NewGroupCard } from './SideCards';
import { ChromeCard, MastheadCard } from './WallCards';
import { KillSwitchDialog, StopBanner, canPress } from './KillSwitch';
import { GroupInfoDialog, StarTodosDialog } from './GroupDialogs';
import { ListView } from './OtherViews';
import { TimeView } from './TimeView';
import { BoardSkeleton, useSnapshotWriter } from './BoardSkeleton';

export const KILL_SWITCH_MIN_TODOS = 20;

// During a drag the board scrolls when the pointer nears its top or bottom edge (a thin band, so
// a row just above the edge can still be dropped on), the nearest
// scrolling box first. A drop lands where the rows are then; nothing is re-placed while scrolling.
const BOARD_AUTO_SCROLL = { threshold: { x: 0, y: 0.06 }, acceleration: 12, layoutShiftCompensation: false } as const;

export interface BoardViewProps {
  projectId: string;
  project: Project | undefined;
  readOnly: boolean;
  filters: BoardFilters;
  isSetupAgent: IsSetupAgent;
}

type Dragged = { type: 'todo'; todo: Todo; slug: string } | { type: 'reorder'; slug: string };

// The card under the pointer; a keyboard drag falls back to the overlap.
const collide: CollisionDetection = (args) => {
  const hits = pointerWithin(args);
  return hits.length ? hits.slice(0, 1) : rectIntersection(args).slice(0, 1);
};

// Where the pointer is: a drag's delta counts the board's scrolling too, so it cannot say which
// row the pointer is over once the board scrolled during the drag.
const pointer = { x: 0, y: 0, known: false };
if (typeof window !== 'undefined') {
  window.addEventListener(
    'pointermove',
    (e) => {
      pointer.x = e.clientX;
      pointer.y = e.clientY;
      pointer.known = true;
    },
    { capture: true, passive: true },
  );
}

// The todo row under the pointer where a drag ended, if it was a pointer drag.
function rowAt(event: DragEndEvent): string | null {
  const start = event.activatorEvent as PointerEvent | null;
  if (!start || typeof start.clientX !== 'number') return null;
  const at = pointer.known ? pointer : { x: start.clientX + event.delta.x, y: start.clientY + event.delta.y };
  const el = document.elementFromPoint(at.x, at.y);
  return el?.closest<HTMLElement>('[data-todo-id]')?.dataset.todoId ?? null;
}

function useInnerWidth() {
  const ref = useRef<HTMLElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    // The width the cards have: room kept beside floating windows is padding.
    const measure = () => {
      const style = getComputedStyle(el);
      setWidth(el.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0));
    };
    measure();
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    ro?.observe(el);
    return () => ro?.disconnect();
  }, []);
  return { ref, width };
}

export function BoardView({ projectId, project, readOnly, filters, isSetupAgent }: BoardViewProps) {
  const qc = useQueryClient();
  const user = useAppUser();
  const userId = user?.id ?? null;
  const agents = useQuery(agentSettingsListQuery());
  const agentSettingsId = user?.projectIdToAgentId?.[projectId] ?? agents.data?.find((a) => a.isDefault)?.id ?? null;
  const isOwner = Boolean(userId && project?.ownerId === userId);
  const privateOffered = Boolean(userId) && (project?.memberCount ?? 1) > 1;
  const { ref, width } = useInnerWidth();
  const model = useBoardModel({ projectId, userId, width, filters, isSetupAgent, readOnly, privateOffered });
  const chosen = useUiStore((s) => s.boardViewMode);
  const { mastheadOpen, openWallCard, setUi } = useUiStore();
  const hasMore = Boolean(model.list.hasNextPage);
  // Over every loaded todo: worked out when the list changes, not on each drag event.
  const offered = useMemo(() => offeredViewModes(model.loaded, hasMore), [model.loaded, hasMore]);
  const mode = model.searching ? 'board' : effectiveViewMode(chosen, offered);

  const create = useCreateTodo(projectId, { agentSettingsId, userId });
  const move = useMoveTodo(projectId);
  const upsert = useUpsertGroup(projectId);
  const reorder = useReorderGroups(projectId);
  const kill = useKillSwitch(projectId);
  const proposals = useProposals(projectId, agentSettingsId);
  const removeSurface = useDeleteSurface(projectId);
  const autoGroup = useAutoGroup(projectId, move);
  const star = useMutation(trpc.todo.update.mutationOptions());

  const [dragged, setDragged] = useState<Dragged | null>(null);
  const [reordering, setReordering] = useState(false);
  const [killOpen, setKillOpen] = useState(false);
  const [dialog, setDialog] = useState<{ kind: 'info' | 'star'; slug: string } | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 5 } }), useSensor(KeyboardSensor));
  const reorderOffered = !readOnly && canReorder(model.cards, model.searching || model.filtered);
  const highestOrder = model.groups.data?.reduce((m, g) => Math.max(m, g.order), -1) ?? -1;

  const onDragEnd = useCallback(
    (event: DragEndEvent) => {
      setDragged(null);
      const a = event.active.data.current as Dragged | undefined;
      const over = event.over?.data.current as { type: 'group'; slug: string } | undefined;
      if (!a || !over) return;
      if (a.type === 'reorder') {
        const slugs = reorderedSlugs(model.cards, a.slug, over.slug);
        if (slugs) reorder(slugs);
        return;
      }
      const targetId = rowAt(event);
      const target = targetId && targetId !== a.todo.id ? model.loaded.find((t) => t.id === targetId) : undefined;
      const o = target ? { type: 'todo' as const, todo: target, slug: over.slug } : over;
      const before = a.todo.groupTag ?? null;
      if (o.slug === PRIVATE_SLUG || a.slug === PRIVATE_SLUG) return;
      if (o.type === 'group') {
        if (o.slug !== a.slug) void move(a.todo.id, o.slug === UNSORTED_SLUG ? null : o.slug, before).catch(() => undefined);
        return;
      }
      const slug = newGroupSlug();
      void upsert(slug, { order: highestOrder + 1 }, 'Failed to create the group')
        .then(() => move(o.todo.id, slug, o.todo.groupTag ?? null))
        .then(() => move(a.todo.id, slug, before))
        .catch(() => undefined);
    },
    [model.cards, model.loaded, reorder, move, upsert, highestOrder],
  );

  const actions: GroupActions = useMemo(
    () => ({
      projectId,
      readOnly,
      start: proposals.start,
      dismiss: proposals.dismiss,
      starting: proposals.starting,
      searchWords: model.searchWords,
      create: (content, slug, start) => void create({ content, groupTag: slug === UNSORTED_SLUG ? null : slug, start }),
      toggleRows: model.toggle,
      info: (slug) => setDialog({ kind: 'info', slug }),
      star: (slug) => setDialog({ kind: 'star', slug }),
      autoGroup: () => void autoGroup.run(),
      setFlag: (slug, flag, on) => void upsert(slug, { [flag]: on }),
      removeSurface,
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the mutation hooks' calls are stable; what they close over is listed
    [projectId, readOnly, proposals.starting, model.searchWords, model.toggle, autoGroup, agentSettingsId, userId],
  );

  const snapshotRef = useSnapshotWriter({ userId, projectId, width, maxWidth: model.layout.maxWidth, ready: Boolean(model.list.data), layout: model.layout });
  const ks = project?.killSwitch ?? null;
  const offerStop = !readOnly && (Boolean(ks) || model.loaded.length >= KILL_SWITCH_MIN_TODOS) && canPress(ks, isOwner);

  const renderItem = (item: BoardItem) => {
    switch (item.kind) {
      case 'scheduled':
        return <ScheduledCard waits={model.waits} projectId={projectId} />;
      case 'group':
        return (
          <GroupCardView
            group={item.group}
            surfaces={model.surfaces}
            actions={actions}
            dropHint={dragged?.type === 'todo' && item.group.rows.length === 0}
            reordering={reordering}
            reorderable={isReorderable(item.group.card)}
          />
        );
      case 'surface': {
        const s = model.surfaces.find((x) => x.id === item.surfaceId);
        return s ? <SurfaceCard surface={s} readOnly={readOnly} projectId={projectId} onRemove={removeSurface} /> : null;
      }
      case 'new-group':
        return (
          <NewGroupCard
            onCreate={(name) => void upsert(newGroupSlug(), { name, order: highestOrder + 1 }, 'Failed to create the group')}
          />
        );
      case 'masthead':
        return <MastheadCard projectId={projectId} readOnly={readOnly} />;
      case 'chrome':
        return <ChromeCard card={item.card} projectId={projectId} />;
      case 'device':
        return <DeviceCard id={item.deviceId} name={item.name} />;
      case 'devices-failed':
        return <DevicesFailedCard onRetry={model.retryDevices} />;
      case 'add-device':
        return <AddDeviceCard />;
    }
  };
  // A placed key whose item has gone (a group just deleted) draws nothing.
  const renderKey = (key: string) => {
    const item = model.byKey.get(key);
    return item ? (
      <div key={key} className="board-item" data-key={key}>
        {renderItem(item)}
      </div>
    ) : null;
  };

  const dialogCard = dialog && model.cards.find((c) => c.slug === dialog.slug);
  const columnsStyle = { maxWidth: model.layout.maxWidth, gridTemplateColumns: `repeat(${model.layout.columns.length}, minmax(0, 1fr))` };

  return (
    <section className="board-view" ref={ref} data-mode={mode} aria-label="Board cards">
      {ks ? <StopBanner ks={ks} isOwner={isOwner} onResume={kill.release} resuming={kill.releasing} maxWidth={model.layout.maxWidth} /> : null}
      <div className="board-toolbar" style={{ maxWidth: model.layout.maxWidth }}>
        {model.searching ? <h2 className="board-section">Conversations · this project</h2> : <span />}
        {reordering ? (
          <div className="reorder-bar" role="status">
            Drag group cards to reorder them
            <button type="button" className="small primary" onClick={() => setReordering(false)}>
              Done
            </button>
          </div>
        ) : !readOnly ? (
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <button type="button" className="small">
                Wall options
              </button>
            </DropdownMenuTrigger>
            <DropdownMenuContent align="end">
              <DropdownMenuItem disabled={!reorderOffered || mode !== 'board'} onSelect={() => setReordering(true)}>
                Reorder cards
              </DropdownMenuItem>
              <DropdownMenuSeparator />
              <DropdownMenuCheckboxItem checked={mastheadOpen} onCheckedChange={(on) => setUi({ mastheadOpen: on === true })}>
                Show masthead
              </DropdownMenuCheckboxItem>
              <DropdownMenuLabel>Wall card</DropdownMenuLabel>
              <DropdownMenuRadioGroup value={isChromeCard(openWallCard) ? openWallCard : 'resources'} onValueChange={(v) => setUi({ openWallCard: v })}>
                <DropdownMenuRadioItem value="resources">Machines only</DropdownMenuRadioItem>
                <DropdownMenuRadioItem value="voice">Voice</DropdownMenuRadioItem>
                <DropdownMenuRadioItem value="files">Files</DropdownMenuRadioItem>
                <DropdownMenuRadioItem value="vault">Vault</DropdownMenuRadioItem>
              </DropdownMenuRadioGroup>
              {offerStop ? (
                <DropdownMenuItem className="danger-item" onSelect={() => setKillOpen(true)}>
                  The big red button
                </DropdownMenuItem>
              ) : null}
            </DropdownMenuContent>
          </DropdownMenu>
        ) : null}
      </div>
      {!model.list.data ? (
        model.list.isError ? (
          <div className="board-error" role="alert">
            <p>The todos didn’t load.</p>
            <button type="button" onClick={() => void model.list.refetch()}>
              Retry
            </button>
          </div>
        ) : (
          <BoardSkeleton userId={userId} projectId={projectId} />
        )
      ) : mode === 'list' ? (
        <ListView todos={model.shown} projectId={projectId} />
      ) : mode === 'time' ? (
        <TimeView todos={model.shown} projectId={projectId} hasMore={Boolean(model.list.hasNextPage)} loadMore={() => void model.list.fetchNextPage()} loading={model.list.isFetchingNextPage} />
      ) : (
        <DndContext
          sensors={sensors}
          collisionDetection={collide}
          autoScroll={BOARD_AUTO_SCROLL}
          onDragStart={({ active }: DragStartEvent) => setDragged((active.data.current as Dragged) ?? null)}
          onDragCancel={() => setDragged(null)}
          onDragEnd={onDragEnd}
        >
          <div className="board-columns" ref={snapshotRef} style={columnsStyle} data-slim={model.layout.slim || undefined}>
            {model.layout.columns.map((col, i) => (
              <div key={i} className="board-column" data-system={i >= model.layout.columns.length - model.layout.systemColumns || undefined}>
                {col.map(renderKey)}
              </div>
            ))}
          </div>
          {model.layout.band.length ? (
            <div className="board-band">
              {model.layout.band.map(renderKey)}
            </div>
          ) : null}
          <DragOverlay dropAnimation={null} style={{ pointerEvents: 'none' }}>
            {dragged?.type === 'todo' ? <div className="drag-ghost">{todoTitle(dragged.todo)}</div> : null}
            {dragged?.type === 'reorder' ? <div className="drag-ghost">{model.cards.find((c) => c.slug === dragged.slug)?.name}</div> : null}
          </DragOverlay>
        </DndContext>
      )}
      {model.searching && model.list.data && model.cards.length === 0 ? <p className="card-empty">Nothing in this project matches the search.</p> : null}
      {model.list.hasNextPage && mode !== 'time' ? (
        <div className="board-more">
          <button type="button" onClick={() => void model.list.fetchNextPage()} disabled={model.list.isFetchingNextPage}>
            {model.list.isFetchingNextPage ? 'Loading…' : 'Load more'}
          </button>
        </div>
      ) : null}
      {killOpen ? <KillSwitchDialog ks={ks} isOwner={isOwner} onPress={kill.press} onClose={() => setKillOpen(false)} /> : null}
      {dialog?.kind === 'info' && dialogCard ? (
        <GroupInfoDialog card={dialogCard} onClose={() => setDialog(null)} onSave={(name, description) => void upsert(dialogCard.slug, { name, description })} />
      ) : null}
      {dialog?.kind === 'star' && dialogCard ? (
        <StarTodosDialog
          card={dialogCard}
          onClose={() => setDialog(null)}
          onStar={(t, starred) => {
            patchListedTodo(qc, projectId, t.id, (x) => ({ ...x, starred }));
            star.mutate({ todoId: t.id, starred }, { onError: () => patchListedTodo(qc, projectId, t.id, (x) => ({ ...x, starred: !starred })) });
          }}
        />
      ) : null}
    </section>
  );
}
