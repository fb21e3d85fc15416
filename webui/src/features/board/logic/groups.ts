// The board's group cards: which todos each group shows, in which order the cards stand, and how
// many rows a card shows before "{n} more".
import type { BoardSurface, ProjectGroup, Todo, TodoStatus } from '../../../lib/api/router';

export const UNSORTED_SLUG = '';
export const PRIVATE_SLUG = '__my_private__';
export const UNSORTED_LABEL = 'Unsorted';
export const PRIVATE_LABEL = 'My Private';
const AUTO_SLUG = /^c-[0-9a-f]{4}$/;

const GONE = new Set<TodoStatus>(['DISMISSED', 'DELETED']);
const RUNNING = new Set<TodoStatus>(['RUNNING', 'COMPACTING', 'STOPPING']);

export const isGone = (t: Todo) => GONE.has(t.status);
export const isRunning = (t: Todo) => RUNNING.has(t.status);

// "c-" and the first 4 hex digits of a random UUID: the slug of a group made on the board.
export function newGroupSlug(uuid: string = crypto.randomUUID()): string {
  return `c-${uuid.replace(/-/g, '').slice(0, 4).toLowerCase()}`;
}

export interface GroupCard {
  slug: string;
  name: string;
  description: string;
  isPrivate: boolean;
  untitled: boolean;
  pinned: boolean;
  archived: boolean;
  order: number;
  serverTotal: number | null;
  surfaces: BoardSurface[];
  todos: Todo[];
}

export interface PlacementInput {
  todos: readonly Todo[];
  groups: readonly ProjectGroup[];
  surfaces: readonly BoardSurface[];
  userId: string | null | undefined;
  // The ids a search found; null when no search runs.
  hits: ReadonlySet<string> | null;
  // A status, starred or people filter narrows the list.
  filtered: boolean;
  showArchived: boolean;
  privateOffered: boolean;
}

function cardFor(slug: string, group: ProjectGroup | undefined, surfaces: readonly BoardSurface[]): GroupCard {
  const isPrivate = slug === PRIVATE_SLUG;
  const unsorted = slug === UNSORTED_SLUG;
  const name = unsorted ? UNSORTED_LABEL : isPrivate ? PRIVATE_LABEL : group?.name || slug;
  const untitled = !unsorted && !isPrivate && (!group?.name || (AUTO_SLUG.test(slug) && group.name === slug));
  return {
    slug,
    name,
    description: isPrivate ? 'Only visible to you' : (group?.description ?? ''),
    isPrivate,
    untitled,
    pinned: Boolean(group?.pinned),
    archived: Boolean(group?.archived),
    order: group?.order ?? (unsorted ? -1 : Number.MAX_SAFE_INTEGER),
    serverTotal: group?.total ?? null,
    surfaces: surfaces.filter((s) => (s.group ?? null) === slug),
    todos: [],
  };
}

export function compareCards(a: GroupCard, b: GroupCard): number {
  return (
    Number(a.isPrivate) - Number(b.isPrivate) ||
    Number(b.slug === UNSORTED_SLUG) - Number(a.slug === UNSORTED_SLUG) ||
    Number(b.pinned) - Number(a.pinned) ||
    a.order - b.order
  );
}

// The todos of each card, by slug, in the order given; cards fill in the order their slugs first
// appear. A board of many pages places each page once and joins the pages' buckets.
export type Buckets = ReadonlyMap<string, readonly Todo[]>;

export function bucketTodos(todos: readonly Todo[], input: Omit<PlacementInput, 'todos' | 'surfaces' | 'showArchived'>): Buckets {
  const known = new Map(input.groups.map((g) => [g.slug, g]));
  const out = new Map<string, Todo[]>();
  const searching = input.hits !== null;
  for (const todo of todos) {
    const hit = input.hits?.has(todo.id) ?? false;
    if (searching && !hit) continue;
    if (isGone(todo) && !hit) continue;
    let slug = todo.groupTag || UNSORTED_SLUG;
    if (slug === PRIVATE_SLUG) {
      const own = Boolean(input.userId) && (todo.privateOwnerId ?? todo.creatorId) === input.userId;
      if (!input.privateOffered || !own) continue;
    }
    if (todo.status === 'PROPOSED' && !searching && known.get(slug)?.archived) slug = UNSORTED_SLUG;
    const list = out.get(slug);
    if (list) list.push(todo);
    else out.set(slug, [todo]);
  }
  return out;
}

// The cards for todos already placed: `buckets` holds each card's todos (taken as they are).
export function cardsFor(buckets: Buckets, input: Omit<PlacementInput, 'todos'>): GroupCard[] {
  const known = new Map(input.groups.map((g) => [g.slug, g]));
  const cards = new Map<string, GroupCard>();
  const card = (slug: string) => {
    let c = cards.get(slug);
    if (!c) cards.set(slug, (c = cardFor(slug, known.get(slug), input.surfaces)));
    return c;
  };
  const searching = input.hits !== null;
  for (const [slug, todos] of buckets) card(slug).todos = todos as Todo[];
  if (!searching && !input.filtered) {
    card(UNSORTED_SLUG);
    for (const g of input.groups) if (g.slug !== PRIVATE_SLUG || input.privateOffered) card(g.slug);
    if (input.privateOffered) card(PRIVATE_SLUG);
  }
  for (const s of input.surfaces) if (s.group != null && !searching) card(s.group);
  return [...cards.values()]
    .filter((c) => !c.archived || input.showArchived || (searching && c.todos.length > 0))
    .sort(compareCards);
}

export const placeTodos = (input: PlacementInput): GroupCard[] => cardsFor(bucketTodos(input.todos, input), input);

// Rows a card of n todos shows before its "{n} more" toggle.
export function rowLimit(n: number): number {
  if (n <= 9) return n;
  if (n <= 14) return 7;
  if (n <= 24) return 8;
  if (n <= 34) return 9;
  return 10;
}

// The rows a card shows: the first rows, every todo that has run while the page is open, or all
// of them when expanded or searching.
export function visibleRows(todos: readonly Todo[], ranOnce: ReadonlySet<string>, expanded: boolean): { rows: Todo[]; hidden: number } {
  if (expanded) return { rows: [...todos], hidden: 0 };
  const limit = rowLimit(todos.length);
  const rows = todos.filter((t, i) => i < limit || ranOnce.has(t.id));
  return { rows, hidden: todos.length - rows.length };
}

// Groups a dragged group card may move among: not unsorted, archived, pinned or private.
export const isReorderable = (c: GroupCard) => c.slug !== UNSORTED_SLUG && !c.archived && !c.pinned && !c.isPrivate;
