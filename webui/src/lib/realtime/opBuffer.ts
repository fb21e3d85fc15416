// Realtime operations on a todo whose snapshot is not loaded yet wait here, in arrival order,
// until the subscription's snapshot arrives, at most 30 s.
import { createLogger } from '../logger';

const log = createLogger('realtime');

export const BUFFER_TIMEOUT_MS = 30_000;

type Op = () => void;

interface Entry {
  state: 'subscribing' | 'ready';
  ops: Op[];
  timer: ReturnType<typeof setTimeout> | null;
}

export class OperationBuffer {
  private readonly entries = new Map<string, Entry>();

  constructor(private readonly hasSnapshot: (todoId: string) => boolean) {}

  state(todoId: string): Entry['state'] | null {
    return this.entries.get(todoId)?.state ?? null;
  }

  run(todoId: string, op: Op): void {
    let entry = this.entries.get(todoId);
    if (entry?.state === 'ready' || (!entry && this.hasSnapshot(todoId))) {
      op();
      return;
    }
    if (!entry) {
      log.info(`Buffering ops for untracked todo ${todoId}`);
      entry = { state: 'subscribing', ops: [], timer: null };
      this.entries.set(todoId, entry);
    }
    entry.ops.push(op);
    const tracked = entry;
    tracked.timer ??= setTimeout(() => {
      tracked.timer = null;
      if (tracked.ops.length) log.warn(`Dropping ${tracked.ops.length} buffered ops for todo ${todoId} (timeout after 30s)`);
      tracked.ops = [];
      if (tracked.state === 'subscribing' && this.entries.get(todoId) === tracked) this.entries.delete(todoId);
    }, BUFFER_TIMEOUT_MS);
  }

  markSubscribing(todoId: string): void {
    const entry = this.entries.get(todoId);
    if (entry) entry.state = 'subscribing';
    else this.entries.set(todoId, { state: 'subscribing', ops: [], timer: null });
  }

  markReady(todoId: string): void {
    let entry = this.entries.get(todoId);
    if (!entry) {
      entry = { state: 'ready', ops: [], timer: null };
      this.entries.set(todoId, entry);
    }
    entry.state = 'ready';
    if (entry.timer) clearTimeout(entry.timer);
    entry.timer = null;
    const ops = entry.ops;
    entry.ops = [];
    for (const op of ops) {
      try {
        op();
      } catch (e) {
        log.error(`Buffered op for todo ${todoId} failed:`, e);
      }
    }
  }

  forget(todoId: string): void {
    const entry = this.entries.get(todoId);
    if (!entry) return;
    if (entry.ops.length) log.warn(`Dropping ${entry.ops.length} buffered ops for todo ${todoId} (unsubscribed)`);
    if (entry.timer) clearTimeout(entry.timer);
    this.entries.delete(todoId);
  }

  clear(): void {
    for (const id of [...this.entries.keys()]) this.forget(id);
  }
}
