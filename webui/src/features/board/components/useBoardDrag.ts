// Dragging on the board: a todo onto another group (or onto a todo, which makes a new group of
// the two), or a group card to a new place in the order while reordering.
import { useCallback, useMemo, useState } from 'react';
import {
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
import type { Todo } from '../../../lib/api/router';
import { PRIVATE_SLUG, UNSORTED_SLUG, newGroupSlug, type GroupCard } from '../logic/groups';
import { reorderedSlugs } from '../logic/reorder';
import type { BoardWrites } from './useBoardWrites';

export type Dragged = { type: 'todo'; todo: Todo; slug: string } | { type: 'reorder'; slug: string };

// The card under the pointer; a keyboard drag falls back to the overlap.
export const collide: CollisionDetection = (args) => {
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

export function useBoardDrag(opts: {
  cards: readonly GroupCard[];
  find(todoId: string): Todo | undefined;
  writes: Pick<BoardWrites, 'move' | 'upsert' | 'reorder'>;
  highestOrder: number;
}) {
  const { cards, find, highestOrder } = opts;
  const { move, upsert, reorder } = opts.writes;
  const [dragged, setDragged] = useState<Dragged | null>(null);
  // dnd-kit rebuilds its sensors when their options change, and with them the context every
  // card's droppable reads: options made anew on each render would draw every card for any
  // change of the board (a status push). They are made anew when a drag starts or ends, though:
  // sensors kept across a drop that moved the dragged row find no drop target on a later drag.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- made anew at each start and end of a drag
  const pointerOptions = useMemo(() => ({ activationConstraint: { distance: 5 } }), [dragged]);
  const sensors = useSensors(useSensor(PointerSensor, pointerOptions), useSensor(KeyboardSensor));
  const onDragStart = useCallback(({ active }: DragStartEvent) => setDragged((active.data.current as Dragged) ?? null), []);
  const onDragCancel = useCallback(() => setDragged(null), []);
  const onDragEnd = useCallback(
    (event: DragEndEvent) => {
      setDragged(null);
      const a = event.active.data.current as Dragged | undefined;
      const over = event.over?.data.current as { type: 'group'; slug: string } | undefined;
      if (!a || !over) return;
      if (a.type === 'reorder') {
        const slugs = reorderedSlugs(cards, a.slug, over.slug);
        if (slugs) reorder(slugs);
        return;
      }
      const targetId = rowAt(event);
      const target = targetId && targetId !== a.todo.id ? find(targetId) : undefined;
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
    [cards, find, highestOrder, move, upsert, reorder],
  );
  return { dragged, sensors, onDragStart, onDragCancel, onDragEnd };
}

export type BoardDrag = ReturnType<typeof useBoardDrag>;
