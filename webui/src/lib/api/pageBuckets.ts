// A paged list's rows sorted into buckets page by page and joined across the pages, for the views
// that regroup every loaded row (the board's cards, the sidebar's groups): a write replaces one
// page, and a bucket whose pages gave it the same rows as before keeps the list it had, so that a
// write into one page costs that page and the buckets it changed rather than every loaded row.

export const sameItems = <T>(a: readonly T[], b: readonly T[]) => a === b || (a.length === b.length && a.every((x, i) => x === b[i]));

export type Buckets<T> = ReadonlyMap<string, readonly T[]>;

// A page's buckets, each replaced by the list the page it replaced gave the same bucket where the
// rows are the same: a page holds rows of most buckets, and a write into it changes one or two.
export function shareBuckets<T>(prev: Buckets<T> | undefined, next: Buckets<T>): Buckets<T> {
  if (!prev) return next;
  const out = new Map<string, readonly T[]>();
  for (const [key, list] of next) {
    const old = prev.get(key);
    out.set(key, old && sameItems(old, list) ? old : list);
  }
  return out;
}

export interface Joined<T> {
  slices: ReadonlyMap<string, readonly (readonly T[])[]>;
  lists: ReadonlyMap<string, readonly T[]>;
}

const flat = <T>(parts: readonly (readonly T[])[]): readonly T[] => (parts.length === 1 ? parts[0]! : parts.flat());

// Each bucket's rows joined from the pages' buckets, in page order (`join` makes the list of a
// bucket whose slices changed; it may not change the slices themselves).
export function joinBuckets<T>(pages: readonly Buckets<T>[], prev: Joined<T> | null, join: (parts: readonly (readonly T[])[]) => readonly T[] = flat): Joined<T> {
  const slices = new Map<string, (readonly T[])[]>();
  for (const bucket of pages) {
    for (const [key, list] of bucket) {
      const parts = slices.get(key);
      if (parts) parts.push(list);
      else slices.set(key, [list]);
    }
  }
  const lists = new Map<string, readonly T[]>();
  for (const [key, parts] of slices) {
    const old = prev?.slices.get(key);
    const kept = old && sameItems(old, parts) ? prev?.lists.get(key) : undefined;
    lists.set(key, kept ?? join(parts));
  }
  return { slices, lists };
}
