// Structural sharing between two computations of the board: what did not change keeps the
// object it had, so a change to one group (a drop, a status) leaves every other card's props
// identical and its memoised view asleep.
import type { Todo } from '../../../lib/api/router';
import type { Buckets, GroupCard } from './groups';

export const sameItems = <T>(a: readonly T[], b: readonly T[]) => a === b || (a.length === b.length && a.every((x, i) => x === b[i]));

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

// A page's buckets, each replaced by the list the page it replaced gave the same card where the
// todos are the same: a page holds todos of most cards, and a write into it (a drop) changes one
// or two of them, so the other cards still join the slices they had.
export function shareBuckets(prev: Buckets | undefined, next: Buckets): Buckets {
  if (!prev) return next;
  const out = new Map<string, readonly Todo[]>();
  for (const [slug, list] of next) {
    const old = prev.get(slug);
    out.set(slug, old && sameItems(old, list) ? old : list);
  }
  return out;
}

// Each card's todos joined from the pages' buckets, in page order. A card whose pages gave it the
// same slices as before keeps the list it had, so a change to one page costs that page alone.
export interface Joined {
  slices: ReadonlyMap<string, readonly (readonly Todo[])[]>;
  todos: ReadonlyMap<string, readonly Todo[]>;
}

export function joinBuckets(pages: readonly Buckets[], prev: Joined | null): Joined {
  const slices = new Map<string, (readonly Todo[])[]>();
  for (const bucket of pages) {
    for (const [slug, list] of bucket) {
      const parts = slices.get(slug);
      if (parts) parts.push(list);
      else slices.set(slug, [list]);
    }
  }
  const todos = new Map<string, readonly Todo[]>();
  for (const [slug, parts] of slices) {
    const old = prev?.slices.get(slug);
    const kept = old && sameItems(old, parts) ? prev?.todos.get(slug) : undefined;
    todos.set(slug, kept ?? (parts.length === 1 ? parts[0]! : parts.flat()));
  }
  return { slices, todos };
}
