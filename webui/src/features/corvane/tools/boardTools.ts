// Tools that arrange what the user sees: the view's description, todo windows and their grid,
// the glow on a todo, board cards and workstreams.
import { rpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { normalizeStatusFilter, passesStatusFilter } from '../../../entities/todos';
import type { ToolResult } from '../engine/types';
import { highlightTodo as glow, highlightedTodo } from '../stores/highlight';
import { appControl, describeUi, uiCall } from './capabilities';
import { boardTodos, fail, nameOf, ok, refreshBoard, requireTodoId, str, todoName, type ToolContext } from './context';

const VIEW_TODOS = 40;

export async function getView(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const people = Array.isArray(args.people) ? new Set(args.people.filter((p): p is string => typeof p === 'string')) : null;
  const filter = normalizeStatusFilter(str(args.status) || 'open');
  const todos = boardTodos(ctx)
    .filter((t) => passesStatusFilter(filter, t, () => false))
    .filter((t) => !people || people.has('everyone') || [t.creatorId, t.ownerId, ...(t.contributorIds ?? [])].some((u) => u && people.has(u)))
    .slice(0, VIEW_TODOS);
  const ui = await describeUi();
  const surfaces = ui?.surfaces ?? [];
  const windows = surfaces.filter((s) => s.kind === 'window' || s.kind === 'overlay');
  const focus = surfaces.find((s) => s.focused);
  const cards = surfaces.filter((s) => s.kind === 'card');
  let grid: unknown = null;
  try {
    grid = appControl.get('window.grid') ?? null;
  } catch {
    grid = null;
  }
  const lines = [
    `Todos (${todos.length}):`,
    ...todos.map((t) => `- ${t.id} · ${todoName(t)} · ${t.status}${t.groupTag ? ` · ${t.groupTag}` : ''}`),
    `Open windows: ${windows.length ? windows.map((w) => w.title ?? w.ref).join(', ') : 'none'}`,
    `Focus: ${focus ? (focus.title ?? focus.ref) : 'none'}`,
    `Highlight: ${highlightedTodo() ? nameOf(ctx, highlightedTodo()!) : 'none'}`,
    `Layout: ${grid ? JSON.stringify(grid) : 'free'}`,
    `Board cards: ${cards.length ? cards.map((c) => c.title ?? c.ref).join(', ') : 'none'}`,
  ];
  return ok(lines.join('\n'));
}

export async function openTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  try {
    await uiCall('surface.open', { kind: 'window', ref: todoId });
    await uiCall('surface.focus', { kind: 'window', id: todoId }).catch(() => undefined);
    return ok(`Opened ${nameOf(ctx, todoId)}.`);
  } catch (e) {
    return fail(`Could not open ${nameOf(ctx, todoId)}: ${errorText(e)}`);
  }
}

export async function closeTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const ids = args.all === true ? ((await describeUi())?.surfaces ?? []).filter((s) => s.kind === 'window').map((s) => s.id) : [requireTodoId(args)];
  const failed: string[] = [];
  for (const id of ids) await uiCall('surface.close', { kind: 'window', id }).catch((e) => failed.push(`${nameOf(ctx, id)}: ${errorText(e)}`));
  if (failed.length) return fail(`Could not close ${failed.join('; ')}`);
  return ok(args.all === true ? `Closed ${ids.length} window${ids.length === 1 ? '' : 's'}.` : `Closed ${nameOf(ctx, ids[0] ?? '')}.`);
}

export async function highlightTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  glow(todoId);
  return ok(`${nameOf(ctx, todoId)} is glowing.`);
}

export async function showOnBoard(_ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const ref = str(args.ref);
  if (!ref) return fail('Missing ref: a todo id, "{todo}:{alias}" or a web page address.');
  try {
    if (args.remove === true) {
      const card = ((await describeUi())?.surfaces ?? []).find((s) => s.kind === 'card' && (s.ref === ref || s.id === ref));
      if (!card) return fail(`${ref} is not on the board.`);
      await uiCall('surface.close', { kind: 'card', id: card.id });
      return ok(`Removed ${card.title ?? ref} from the board.`);
    }
    const out = (await uiCall('surface.open', {
      kind: 'card',
      ref,
      ...(str(args.title) ? { title: str(args.title) } : {}),
      ...(str(args.group) ? { group: str(args.group) } : {}),
    })) as { id?: string; created?: boolean };
    return ok(out?.created === false ? `${ref} is already on the board.` : `Put ${str(args.title) || ref} on the board.`);
  } catch (e) {
    return fail(`Could not change the board: ${errorText(e)}`);
  }
}

export async function setLayout(_ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const preset = str(args.preset);
  if (!preset) return fail('Missing preset.');
  try {
    await appControl.set('window.grid', preset);
    return ok(`Windows tiled as ${preset}.`);
  } catch (e) {
    return fail(`Could not set the layout: ${errorText(e)}`);
  }
}

export const slugOf = (name: string) =>
  name
    .toLowerCase()
    .normalize('NFKD')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 48);

export async function setGroup(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const name = str(args.name);
  const slug = str(args.slug) || slugOf(name);
  if (!slug) return fail('Missing workstream name.');
  try {
    await rpc().project.upsertGroup.mutate({
      projectId: ctx.projectId,
      slug,
      ...(name ? { name } : {}),
      ...(args.direction !== undefined ? { description: str(args.direction) } : {}),
      ...(typeof args.archived === 'boolean' ? { archived: args.archived } : {}),
    });
    refreshBoard(ctx);
    return ok(`Workstream ${name || slug} saved.`);
  } catch (e) {
    return fail(`Could not save the workstream: ${errorText(e)}`);
  }
}
