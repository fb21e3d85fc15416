// Streamed block text is applied in batches: per block, chunks collect for up to 16 ms and then
// reach the cache as one append, so a fast stream costs one render per frame, not per chunk.
export const FLUSH_MS = 16;

export interface BlockRef {
  todoId: string;
  messageId: string;
  blockId: string;
}

interface Pending extends BlockRef {
  text: string;
  timer: ReturnType<typeof setTimeout> | null;
  lastFlush: number;
}

export class StreamCoalescer {
  private readonly pending = new Map<string, Pending>();

  constructor(private readonly apply: (ref: BlockRef, text: string) => void) {}

  append(ref: BlockRef, chunk: string): void {
    const key = keyOf(ref);
    let p = this.pending.get(key);
    if (!p) {
      p = { ...ref, text: '', timer: null, lastFlush: Date.now() };
      this.pending.set(key, p);
    }
    p.text += chunk;
    if (Date.now() - p.lastFlush >= FLUSH_MS) {
      this.flushEntry(p);
      return;
    }
    const entry = p;
    entry.timer ??= setTimeout(() => this.flushEntry(entry), FLUSH_MS);
  }

  flush(ref: BlockRef): void {
    const p = this.pending.get(keyOf(ref));
    if (p) this.flushEntry(p);
  }

  // Pending text of a todo is dropped when its snapshot is about to be replaced.
  dropTodo(todoId: string): void {
    for (const [key, p] of this.pending) {
      if (p.todoId !== todoId) continue;
      if (p.timer) clearTimeout(p.timer);
      this.pending.delete(key);
    }
  }

  clear(): void {
    for (const p of this.pending.values()) if (p.timer) clearTimeout(p.timer);
    this.pending.clear();
  }

  private flushEntry(p: Pending): void {
    if (p.timer) clearTimeout(p.timer);
    p.timer = null;
    p.lastFlush = Date.now();
    const text = p.text;
    p.text = '';
    if (text) this.apply(p, text);
  }
}

function keyOf(ref: BlockRef): string {
  return `${ref.todoId}\u0000${ref.messageId}\u0000${ref.blockId}`;
}
