// The catch-up: what finished, failed or needs the user since the assistant last asked.
import { rpc } from '../../../lib/api/trpc';
import type { FeedEntry } from '../../../lib/api/router';
import { errorText } from '../../../lib/errors';
import type { ToolResult } from '../engine/types';
import { fail, nameOf, ok, type ToolContext } from './context';

const DRAIN_LIMIT = 200;
const OUTCOMES: Record<string, string> = { todo_done: 'finished', todo_failed: 'failed', todo_needs_you: 'needs you' };

const entryText = (ctx: ToolContext, e: FeedEntry) =>
  `- ${e.todoId ? nameOf(ctx, e.todoId) : e.title || 'A todo'} ${OUTCOMES[e.kind] ?? e.kind.replace(/^todo_/, '')}${e.message ? `: ${e.message}` : ''}`;

export async function catchUp(ctx: ToolContext): Promise<ToolResult> {
  let items: FeedEntry[];
  try {
    ({ items } = await rpc().feed.drain.query({ projectId: ctx.projectId, limit: DRAIN_LIMIT, reader: 'orchestrator' }));
  } catch (e) {
    return fail(`Could not read what happened: ${errorText(e)}`);
  }
  if (!items.length) return ok('Nothing new since the last catch-up.');
  const seqs = items.map((e) => e.seq);
  await rpc().feed.markSeen.mutate({ seqs });
  await rpc().feed.markHeard.mutate({ seqs });
  return ok(items.map((e) => entryText(ctx, e)).join('\n'), `${items.length} update${items.length === 1 ? '' : 's'}`);
}
