// Tools that make, find, read, start and change todos.
import { rpc } from '../../../lib/api/trpc';
import type { Message, TodoDetail, TodoStatus } from '../../../lib/api/router';
import { errorText } from '../../../lib/errors';
import type { ToolResult } from '../engine/types';
import { boardTodos, fail, nameOf, ok, refreshBoard, requireTodoId, str, todoName, type ToolContext } from './context';

const STUCK_MS = 5 * 60_000;
const TAIL_CHARS = 600;
const DRAFT_STATUSES: TodoStatus[] = ['PROPOSED', 'PAUSED', 'POSTPONED', 'SCHEDULED'];

export function ago(ms: number): string {
  const min = Math.floor(ms / 60_000);
  if (min < 1) return 'just now';
  if (min < 60) return `${min} minute${min === 1 ? '' : 's'} ago`;
  const h = Math.floor(min / 60);
  if (h < 24) return `${h} hour${h === 1 ? '' : 's'} ago`;
  const d = Math.floor(h / 24);
  return `${d} day${d === 1 ? '' : 's'} ago`;
}

const line = (t: { id: string; content: string; status: string; groupTag?: string | null }) =>
  `${t.id} · ${todoName(t)} · ${t.status}${t.groupTag ? ` · ${t.groupTag}` : ''}`;

export async function createTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const content = str(args.content);
  if (!content) return fail('Missing todo content.');
  const host = ctx.composer();
  if (!host) return fail('No composer is hosting the session right now.');
  const start = args.start !== false;
  const id = await host.createTodo(content, start);
  return ok(`Created ${todoName({ content })} (${id})${start ? ', started' : ', not started'}.`);
}

export async function listTodos(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const limit = Math.min(Math.max(Number(args.limit) || 25, 1), 100);
  const cursor = Number.isInteger(args.cursor) ? (args.cursor as number) : null;
  const people = Array.isArray(args.people) ? args.people.filter((p): p is string => typeof p === 'string') : null;
  const contributorIds = people?.includes('everyone') ? undefined : people?.length ? people : ctx.userId ? [ctx.userId] : undefined;
  const status = str(args.status).toUpperCase();
  const workstream = str(args.workstream);
  const page = await rpc().todo.list.query({
    projectId: ctx.projectId,
    limit,
    ...(str(args.search) ? { search: str(args.search) } : {}),
    ...(contributorIds ? { contributorIds } : {}),
    ...(cursor !== null ? { cursor } : {}),
  });
  const items = page.items
    .filter((t) => !status || t.status === status)
    .filter((t) => !workstream || t.groupTag === workstream)
    .sort((a, b) => b.lastActivityAt - a.lastActivityAt);
  const more = page.nextCursor !== null ? `\nMore: cursor ${page.nextCursor}` : '';
  if (!items.length) return ok(`No todos match.${more}`);
  return ok(`${items.map(line).join('\n')}${more}`, `${items.length} todo${items.length === 1 ? '' : 's'}`);
}

function tailOf(messages: Message[]): string {
  const texts = messages
    .filter((m) => m.role !== 'user')
    .flatMap((m) => (m.blocks?.length ? m.blocks.map((b) => (typeof b.content === 'string' ? b.content : '')) : [m.content ?? '']))
    .map((t) => t.trim())
    .filter(Boolean);
  const all = texts.join('\n');
  return all.length > TAIL_CHARS ? `…${all.slice(-TAIL_CHARS)}` : all;
}

export function describeTodo(todo: TodoDetail, now = Date.now()): string {
  let text = `${todoName(todo)} · ${todo.status} · last activity ${ago(now - todo.lastActivityAt)}`;
  if (todo.status === 'WAITING_FOR_USER') text += ' Waiting for the user to answer.';
  else if (todo.status === 'REVIEW_REQUESTED') text += ' Waiting for review.';
  else if (todo.status === 'RUNNING' && now - todo.lastActivityAt > STUCK_MS) {
    text += ` No output for ${Math.floor((now - todo.lastActivityAt) / 60_000)} minutes — it may be stuck.`;
  }
  return `${text}\n${tailOf(todo.messages ?? []) || '(nothing said yet)'}`;
}

export async function inspectTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  try {
    const todo = await rpc().todo.get.query({ todoId, messageLimit: 12 });
    return ok(describeTodo(todo));
  } catch {
    return fail(`Could not read ${nameOf(ctx, todoId)} right now.`);
  }
}

export async function startTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  const known = boardTodos(ctx).find((t) => t.id === todoId);
  if (known && !DRAFT_STATUSES.includes(known.status)) return fail(`${todoName(known)} has already started (${known.status}).`);
  try {
    await rpc().todo.updateAndStart.mutate({ todoId });
    refreshBoard(ctx);
    return ok(`Started ${nameOf(ctx, todoId)}.`);
  } catch (e) {
    return fail(`Could not start ${nameOf(ctx, todoId)}: ${errorText(e)}`);
  }
}

export async function updateTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  const name = nameOf(ctx, todoId);
  const status = str(args.status).toUpperCase();
  const title = str(args.title);
  const patch: { todoId: string; content?: string; starred?: boolean; groupTag?: string | null } = { todoId };
  if (title) {
    // The title is the content's first line; the rest of the task stays.
    const rest = boardTodos(ctx).find((t) => t.id === todoId)?.content.split('\n').slice(1).join('\n') ?? '';
    patch.content = rest ? `${title}\n${rest}` : title;
  }
  if (typeof args.starred === 'boolean') patch.starred = args.starred;
  if (args.workstream !== undefined) patch.groupTag = str(args.workstream) || null;
  const changes: string[] = [];
  try {
    if (Object.keys(patch).length > 1) {
      await rpc().todo.update.mutate(patch);
      changes.push(...Object.keys(patch).filter((k) => k !== 'todoId'));
    }
    if (status) {
      await rpc().todo.updateStatus.mutate({ todoId, status: status as TodoStatus });
      changes.push(`status ${status}`);
    }
  } catch (e) {
    refreshBoard(ctx);
    return fail(`Could not update ${name}: ${errorText(e)}`);
  }
  refreshBoard(ctx);
  if (!changes.length) return fail('Nothing to change: give a status, title, starred or workstream.');
  return ok(`Updated ${title || name}: ${changes.map((c) => (c === 'content' ? 'title' : c === 'groupTag' ? 'workstream' : c)).join(', ')}.`);
}
