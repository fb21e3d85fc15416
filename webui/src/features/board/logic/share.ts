// Structural sharing between two computations of the board: what did not change keeps the
// object it had, so a change to one group (a drop, a status) leaves every other card's props
// identical and its memoised view asleep.
import { sameItems } from '../../../lib/api/pageBuckets';
import type { Todo } from '../../../lib/api/router';
import type { GroupCard } from './groups';

const CARD_FIELDS = ['slug', 'name', 'description', 'isPrivate', 'untitled', 'pinned', 'archived', 'order', 'serverTotal'] as const;

// The cards of `next`, each replaced by its previous self (or given its previous lists) where
// nothing in it changed.
export function shareCards(prev: ReadonlyMap<string, GroupCard>, next: readonly GroupCard[]): GroupCard[] {
  return next.map((card) => {
    const old = prev.get(card.slug);
    if (!old) return card;
    const todos: Todo[] = sameItems(old.todos, card.todos) ? old.todos : card.todos;
    const surfaces = sameItems(old.surfaces, card.surfaces) ? old.surfaces : card.surfaces;
    if (todos === old.todos && surfaces === old.surfaces && CARD_FIELDS.every((k) => old[k] === card[k])) return old;
    return { ...card, todos, surfaces };
  });
}
