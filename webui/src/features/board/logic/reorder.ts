// Group reordering: the dragged group moves among the reorderable ones, and the complete order
// is saved with at most one save in flight; reorders made meanwhile only replace the pending
// order, which one more save sends when the running one ends.
import { PRIVATE_SLUG, UNSORTED_SLUG, isReorderable, type GroupCard } from './groups';

// The complete slug order after moving `dragged` to where `over` stands, or null when the move
// is not allowed (either card stays put) or changes nothing.
export function reorderedSlugs(cards: readonly GroupCard[], dragged: string, over: string): string[] | null {
  const movable = cards.filter(isReorderable).map((c) => c.slug);
  const from = movable.indexOf(dragged);
  const to = movable.indexOf(over);
  if (from < 0 || to < 0 || from === to) return null;
  const moved = movable.slice();
  moved.splice(to, 0, moved.splice(from, 1)[0]!);
  // Fixed cards keep their slots; the movable ones fill the rest in their new order.
  let next = 0;
  return cards.map((c) => (isReorderable(c) ? moved[next++]! : c.slug)).filter((s) => s !== UNSORTED_SLUG && s !== PRIVATE_SLUG);
}

export const canReorder = (cards: readonly GroupCard[], narrowed: boolean) => !narrowed && cards.filter(isReorderable).length >= 2;

export class OrderSaver {
  private running = false;
  private pending: string[] | null = null;

  constructor(
    private readonly save: (slugs: string[]) => Promise<unknown>,
    private readonly onFailure: (latest: boolean) => void,
  ) {}

  request(slugs: string[]): void {
    this.pending = slugs;
    if (!this.running) void this.drain();
  }

  private async drain(): Promise<void> {
    this.running = true;
    while (this.pending) {
      const slugs = this.pending;
      this.pending = null;
      try {
        await this.save(slugs);
      } catch {
        this.onFailure(this.pending === null);
      }
    }
    this.running = false;
  }
}
