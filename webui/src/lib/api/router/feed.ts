import { input, t } from './procedure';

// A notification feed entry as the assistant's catch-up reads it.
export interface FeedEntry {
  seq: number;
  kind: string;
  todoId?: string | null;
  projectId?: string | null;
  title?: string | null;
  message?: string | null;
  createdAt?: number;
}

export const feedRouter = t.router({
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as (FeedEntry & { scope: string; read: boolean })[]),
  markRead: t.procedure.input(input<{ scope: string; seqs: number[] }>()).mutation(() => ({ ok: true })),
  // The assistant's catch-up on what finished, failed or needs the user.
  drain: t.procedure
    .input(input<{ projectId: string; limit?: number; reader?: string }>())
    .query(() => ({}) as { items: FeedEntry[] }),
  markSeen: t.procedure.input(input<{ seqs: number[] }>()).mutation(() => ({ ok: true })),
  markHeard: t.procedure.input(input<{ seqs: number[] }>()).mutation(() => ({ ok: true })),
});
