// A group card: its name and count, its options, its rows with the "{n} more" toggle, the cards
// agents placed in it, and a field to add a todo to it. The whole card takes dropped todos.
import { memo, useCallback, useRef, useState, type FormEvent } from 'react';
import { flushSync } from 'react-dom';
import { useDndMonitor, useDraggable, useDroppable } from '@dnd-kit/core';
import type { BoardSurface } from '../../../lib/api/router';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../../components/ui/dropdown-menu';
import { UNSORTED_SLUG } from '../logic/groups';
import { sameItems } from '../../../lib/api/pageBuckets';

const UNTITLED_GROUP = 'Untitled group';
import type { ShownGroup } from '../model/types';
import { TodoCardRow, type RowActions } from './TodoCardRow';
import { SurfaceCard } from './SurfaceCard';

export interface GroupActions extends RowActions {
  create(content: string, slug: string, start: boolean): void;
  toggleRows(slug: string): void;
  info(slug: string): void;
  star(slug: string): void;
  autoGroup(): void;
  setFlag(slug: string, flag: 'pinned' | 'archived', on: boolean): void;
  removeSurface(id: string): void;
}

const AddTodo = memo(function AddTodo({ slug, name, onCreate }: { slug: string; name: string; onCreate: GroupActions['create'] }) {
  const [text, setText] = useState<string | null>(null);
  if (text === null) {
    return (
      <button type="button" className="card-add" onClick={() => setText('')}>
        + Add a todo
      </button>
    );
  }
  const submit = (start: boolean) => (e?: FormEvent) => {
    e?.preventDefault();
    const content = text.trim();
    if (!content) return;
    onCreate(content, slug, start);
    setText('');
  };
  return (
    <form className="card-compose" onSubmit={submit(false)}>
      <input
        autoFocus
        aria-label={`New todo in ${name}`}
        placeholder="What needs doing?"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape') setText(null);
        }}
      />
      <div className="card-compose-buttons">
        <button type="submit" className="small" disabled={!text.trim()}>
          Add
        </button>
        <button type="button" className="small primary" disabled={!text.trim()} onClick={() => submit(true)()}>
          Add and start
        </button>
        <button type="button" className="small link-button" onClick={() => setText(null)}>
          Cancel
        </button>
      </div>
    </form>
  );
});

function ReorderHandle({ slug, name }: { slug: string; name: string }) {
  const handle = useDraggable({ id: `reorder:${slug}`, data: { type: 'reorder', slug } });
  return (
    <button type="button" ref={handle.setNodeRef} className="icon-button drag-handle" aria-label={`Drag to reorder ${name}`} {...handle.listeners} {...handle.attributes}>
      ⠿
    </button>
  );
}

type MenuCard = Pick<ShownGroup['card'], 'slug' | 'name' | 'isPrivate' | 'pinned' | 'archived'>;

const GroupMenu = memo(function GroupMenu({ slug, name, isPrivate, pinned, archived, actions }: MenuCard & { actions: GroupActions }) {
  const card = { slug, name, isPrivate, pinned, archived };
  const unsorted = card.slug === UNSORTED_SLUG;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="icon-button card-menu" aria-label={`Group options: ${card.name}`}>
          ⋯
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        {!unsorted && !card.isPrivate ? <DropdownMenuItem onSelect={() => actions.info(card.slug)}>Group info…</DropdownMenuItem> : null}
        {unsorted ? <DropdownMenuItem onSelect={() => actions.autoGroup()}>Auto-group loaded TODOs</DropdownMenuItem> : null}
        <DropdownMenuItem onSelect={() => actions.star(card.slug)}>Star todos…</DropdownMenuItem>
        {!unsorted && !card.isPrivate ? (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={() => actions.setFlag(card.slug, 'pinned', !card.pinned)}>{card.pinned ? 'Unpin' : 'Pin'}</DropdownMenuItem>
            <DropdownMenuItem onSelect={() => actions.setFlag(card.slug, 'archived', !card.archived)}>{card.archived ? 'Unarchive' : 'Archive'}</DropdownMenuItem>
          </>
        ) : null}
      </DropdownMenuContent>
    </DropdownMenu>
  );
});

type CardProps = {
  group: ShownGroup;
  surfaces: readonly BoardSurface[];
  actions: GroupActions;
  // A todo is being dragged and this card has no rows: it says where to drop.
  dropHint: boolean;
  reordering: boolean;
  reorderable: boolean;
};

// The board rebuilds its cards on every change; a card whose rows and fields are the same items
// as before is not drawn again.
function sameCard(a: CardProps, b: CardProps): boolean {
  const x = a.group;
  const y = b.group;
  return (
    a.surfaces === b.surfaces &&
    a.actions === b.actions &&
    a.dropHint === b.dropHint &&
    a.reordering === b.reordering &&
    a.reorderable === b.reorderable &&
    x.hidden === y.hidden &&
    x.expanded === y.expanded &&
    x.canCollapse === y.canCollapse &&
    x.hitRows.size === 0 &&
    y.hitRows.size === 0 &&
    sameItems(x.rows, y.rows) &&
    sameItems(x.card.surfaces, y.card.surfaces) &&
    (['slug', 'name', 'description', 'untitled', 'pinned', 'archived', 'serverTotal', 'isPrivate'] as const).every((k) => x.card[k] === y.card[k]) &&
    x.card.todos.length === y.card.todos.length
  );
}

// What a card shows, apart from the drop target's state: dnd-kit wakes every droppable on each
// change of the drag (its start, each new target, the drop), and only the card's outline needs
// to follow those; the body is drawn again only when its own rows or fields change.
const CardBody = memo(function CardBody({ group, surfaces, actions, dropHint, reordering, reorderable }: CardProps) {
  const { card, rows, hidden } = group;
  const count = card.serverTotal ?? card.todos.length;
  // The row that holds the draggable; kept while a drag runs, so the dragged row stays mounted.
  const [hot, setHot] = useState<string | null>(null);
  const draggingNow = useRef(false);
  useDndMonitor({
    onDragStart: () => void (draggingNow.current = true),
    onDragEnd: () => void (draggingNow.current = false),
    onDragCancel: () => void (draggingNow.current = false),
  });
  // Bound at once, so a press that follows the pointer's arrival finds the draggable in place.
  const onHot = useCallback((id: string) => {
    if (!draggingNow.current) flushSync(() => setHot(id));
  }, []);
  return (
    <>
      <header className="group-card-header">
        {reordering && reorderable ? <ReorderHandle slug={card.slug} name={card.name} /> : null}
        <h2 className="group-card-title">
          {card.untitled ? <span className="untitled">{UNTITLED_GROUP}</span> : card.name}
          {card.pinned ? <span className="group-flag"> · pinned</span> : null}
          {card.archived ? <span className="group-flag"> · archived</span> : null}
        </h2>
        <span className="group-card-count" aria-label={`${count} todos`}>
          {count}
        </span>
        {!actions.readOnly && !reordering ? <GroupMenu slug={card.slug} name={card.name} isPrivate={card.isPrivate} pinned={card.pinned} archived={card.archived} actions={actions} /> : null}
      </header>
      {card.description ? <p className="group-card-description">{card.description}</p> : null}
      {card.surfaces.length ? (
        <div className="group-surfaces">
          {card.surfaces.map((s) => (
            <SurfaceCard key={s.id} surface={surfaces.find((x) => x.id === s.id) ?? s} readOnly={actions.readOnly} projectId={actions.projectId} onRemove={actions.removeSurface} />
          ))}
        </div>
      ) : null}
      {rows.length ? (
        <ul className="card-rows">
          {rows.map((t) => (
            <TodoCardRow key={t.id} todo={t} slug={card.slug} hits={group.hitRows.get(t.id)} actions={actions} hot={hot === t.id} onHot={onHot} />
          ))}
        </ul>
      ) : (
        <p className="card-empty">{dropHint ? 'Drop a todo here' : 'No todos yet'}</p>
      )}
      {hidden > 0 || group.canCollapse ? (
        <button type="button" className="link-button card-more" onClick={() => actions.toggleRows(card.slug)}>
          {hidden > 0 ? `${hidden} more` : 'less'}
        </button>
      ) : null}
      {!actions.readOnly && !reordering ? <AddTodo slug={card.slug} name={card.name} onCreate={actions.create} /> : null}
    </>
  );
}, sameCard);

export const GroupCardView = memo(function GroupCardView(props: CardProps) {
  const { card } = props.group;
  const drop = useDroppable({ id: `group:${card.slug}`, data: { type: 'group', slug: card.slug }, disabled: props.actions.readOnly });
  return (
    <section
      ref={drop.setNodeRef}
      className="board-card group-card"
      aria-label={card.untitled ? UNTITLED_GROUP : card.name}
      data-over={drop.isOver || undefined}
      data-untitled={card.untitled || undefined}
      data-archived={card.archived || undefined}
      data-reordering={props.reordering || undefined}
    >
      <CardBody {...props} />
    </section>
  );
}, sameCard);
