// The board view proper: the items packed into columns (and the band below a slim board), each
// item's card, and the drag between them.
import { useCallback, type Ref } from 'react';
import { DndContext, DragOverlay } from '@dnd-kit/core';
import { isReorderable, newGroupSlug } from '../logic/groups';
import { todoTitle } from '../logic/weights';
import type { BoardModel } from '../model/useBoardModel';
import type { BoardItem } from '../model/types';
import { GroupCardView, type GroupActions } from './GroupCardView';
import { ScheduledCard } from './ScheduledCard';
import { SurfaceCard } from './SurfaceCard';
import { AddDeviceCard, DeviceCard, DevicesFailedCard, NewGroupCard } from './SideCards';
import { ChromeCard, MastheadCard } from './WallCards';
import { collide, type BoardDrag } from './useBoardDrag';
import type { BoardWrites } from './useBoardWrites';

// During a drag the board scrolls when the pointer nears its top or bottom edge (a thin band, so
// a row just above the edge can still be dropped on), the nearest
// scrolling box first. A drop lands where the rows are then; nothing is re-placed while scrolling.
const BOARD_AUTO_SCROLL = { threshold: { x: 0, y: 0.06 }, acceleration: 12, layoutShiftCompensation: false } as const;

export interface BoardCanvasProps {
  model: BoardModel;
  projectId: string;
  readOnly: boolean;
  actions: GroupActions;
  drag: BoardDrag;
  writes: Pick<BoardWrites, 'upsert' | 'removeSurface'>;
  reordering: boolean;
  highestOrder: number;
  // The columns' element, for the snapshot the skeleton draws next time.
  columnsRef: Ref<HTMLDivElement>;
}

export function BoardCanvas({ model, projectId, readOnly, actions, drag, writes, reordering, highestOrder, columnsRef }: BoardCanvasProps) {
  const { layout } = model;
  const { dragged } = drag;
  const { upsert } = writes;
  const createGroup = useCallback((name: string) => void upsert(newGroupSlug(), { name, order: highestOrder + 1 }, 'Failed to create the group'), [upsert, highestOrder]);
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
        return s ? <SurfaceCard surface={s} readOnly={readOnly} projectId={projectId} onRemove={writes.removeSurface} /> : null;
      }
      case 'new-group':
        return <NewGroupCard onCreate={createGroup} />;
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
  const columnsStyle = { maxWidth: layout.maxWidth, gridTemplateColumns: `repeat(${layout.columns.length}, minmax(0, 1fr))` };

  return (
    <DndContext sensors={drag.sensors} collisionDetection={collide} autoScroll={BOARD_AUTO_SCROLL} onDragStart={drag.onDragStart} onDragCancel={drag.onDragCancel} onDragEnd={drag.onDragEnd}>
      <div className="board-columns" ref={columnsRef} style={columnsStyle} data-slim={layout.slim || undefined}>
        {layout.columns.map((col, i) => (
          <div key={i} className="board-column" data-system={i >= layout.columns.length - layout.systemColumns || undefined}>
            {col.map(renderKey)}
          </div>
        ))}
      </div>
      {layout.band.length ? <div className="board-band">{layout.band.map(renderKey)}</div> : null}
      <DragOverlay dropAnimation={null} style={{ pointerEvents: 'none' }}>
        {dragged?.type === 'todo' ? <div className="drag-ghost">{todoTitle(dragged.todo)}</div> : null}
        {dragged?.type === 'reorder' ? <div className="drag-ghost">{model.cards.find((c) => c.slug === dragged.slug)?.name}</div> : null}
      </DragOverlay>
    </DndContext>
  );
}
