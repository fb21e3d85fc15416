// ui_call: an agent looks at this frontend (ui.describe) and opens, focuses or closes what it
// shows: the overlay, floating windows, a todo's side panel and board cards.
import { queryClient } from '../../lib/api/queryClient';
import { rpc, trpc } from '../../lib/api/trpc';
import type { BoardSurface, TodoDetail } from '../../lib/api/router';
import { getTabId } from '../../lib/api/tabId';
import { buildClientContext } from '../../lib/api/clientContext';
import { cardIdFor, isSpecialRef, parseSurfaceRef } from '../../lib/surfaceRef';
import { isCardId, isTodoId } from '../../lib/ids';
import { activeTabOf, browserTabsStore, cdpAddress } from '../browser';
import { todoQuery } from '../../entities/todos';
import { useWorkspaceStore } from '../../entities/workspace';
import { useLayoutStore } from '../../entities/layout';
import { hasFreeSlot, openTodoWindow } from '../windows';
import { useChatWindowStore, useWindowLayoutStore } from '../../entities/windows';
import { PANEL_VIEWS, registeredTodoViews, todoView, type PanelView } from './host';
import { activeViewId, boardProjectId, bringAppForward, chatWindow, isNarrow, overlayTodoId } from './screen';

export const PANEL_CHECK_MS = 150;
export const BROWSER_READY_CHECKS = 30;
export const BROWSER_READY_STEP_MS = 100;

export interface UiCallContext {
  sleep(ms: number): Promise<void>;
}
export const defaultUiContext: UiCallContext = { sleep: (ms) => new Promise((r) => setTimeout(r, ms)) };

type Params = Record<string, unknown>;
const str = (v: unknown): string | undefined => (typeof v === 'string' && v !== '' ? v : undefined);

function cachedTodo(todoId: string): TodoDetail | undefined {
  return queryClient().getQueryData<TodoDetail>(todoQuery(todoId).queryKey);
}

function browserInfo(todoId: string) {
  const e = browserTabsStore.getState().entries[todoId];
  if (!e?.cdpToken) return undefined;
  const url = e.requested ? (activeTabOf(e)?.url ?? e.initialUrl) : null;
  return { url, open: e.requested, cdp: cdpAddress(e.cdpToken) };
}

function showsOf(todoId: string) {
  const todo = cachedTodo(todoId);
  const out: { ref: string; title?: string; card?: unknown; mime?: string; url?: string }[] = [];
  for (const m of todo?.messages ?? []) {
    for (const b of m.blocks ?? []) {
      if (b.type !== 'show') continue;
      const key = str(b.alias) ?? b.id;
      const entry: (typeof out)[number] = { ref: `${todoId}:${key}` };
      const title = str(b.title) ?? str(b.filename);
      if (title) entry.title = title;
      if (b.card !== undefined) entry.card = b.card;
      if (str(b.mime)) entry.mime = b.mime as string;
      if (str(b.url)) entry.url = b.url as string;
      out.push(entry);
    }
  }
  return out.length ? out : undefined;
}

function todoExtras(todoId: string) {
  const shows = showsOf(todoId);
  const browser = browserInfo(todoId);
  return { ...(shows ? { shows } : {}), ...(browser ? { browser } : {}) };
}

export function describeUi(): Record<string, unknown> {
  const ctx = buildClientContext();
  const narrow = isNarrow();
  const overlay = overlayTodoId();
  const ws = useWorkspaceStore.getState();
  const chats = useChatWindowStore.getState();
  const layout = useWindowLayoutStore.getState();
  const surfaces: Record<string, unknown>[] = [];
  if (overlay) {
    const t = cachedTodo(overlay);
    surfaces.push({ kind: 'overlay', id: '', ref: overlay, ...(t?.content ? { title: t.content } : {}), focused: true, ...todoExtras(overlay) });
  }
  const windowEntry = (ref: string, extra: Record<string, unknown>) => {
    const c = chats.chats.find((x) => x.ref === ref)!;
    const w = layout.windows.find((x) => x.id === ref);
    const size = w?.size ?? layout.saved[ref]?.size;
    const todo = parseSurfaceRef(ref)?.kind === 'todo';
    const title = c.title || (todo ? cachedTodo(ref)?.content?.trim() : undefined);
    return {
      kind: 'window',
      id: ref,
      ref,
      ...(title ? { title } : {}),
      ...extra,
      ...(c.docked ? { docked: true } : {}),
      ...(size && !c.docked ? { detached: true, size } : {}),
      ...(todo ? todoExtras(ref) : {}),
    };
  };
  if (!narrow) {
    const listTodos = ws.activePage === null || ws.activePage === 'new';
    for (const c of chats.chats) {
      const special = isSpecialRef(c.ref);
      if (c.ref === overlay) continue;
      if (!special && !listTodos) continue;
      const focused = !overlay && chats.focusedWindowId === c.ref;
      surfaces.push(windowEntry(c.ref, focused ? { focused: true } : {}));
    }
  } else if (ws.activePage === null && !overlay) {
    // The phone shows one chat at a time: the focused (or last) one floats, the rest are docked.
    const todos = chats.chats.filter((c) => !isSpecialRef(c.ref));
    const specials = chats.chats.filter((c) => isSpecialRef(c.ref));
    for (const group of [todos, specials]) {
      const front = group.find((c) => c.ref === chats.focusedWindowId) ?? group[group.length - 1];
      for (const c of group) surfaces.push(c === front ? windowEntry(c.ref, { focused: true }) : { ...windowEntry(c.ref, {}), docked: true });
    }
  }
  for (const [todoId, handle] of registeredTodoViews()) {
    if (handle.place !== 'window') continue;
    const view = handle.currentView();
    if (view) surfaces.push({ kind: 'panel', id: todoId, ref: todoId, view });
  }
  const projectId = boardProjectId();
  if (projectId) {
    const cards = queryClient().getQueryData<BoardSurface[]>(trpc.project.surfaces.queryKey({ projectId })) ?? [];
    for (const card of cards) surfaces.push({ kind: 'card', id: card.id, ref: card.ref, ...(card.title ? { title: card.title } : {}), ...(card.group ? { group: card.group } : {}) });
  }
  return {
    version: 2,
    frontendId: getTabId(),
    platform: ctx.platform,
    kind: ctx.frontendKind,
    sidebar: narrow || !useLayoutStore.getState().sidebarOpen ? 'closed' : 'open',
    surfaces,
  };
}

// The todo is shown here as a view that is not tucked away in the window list.
function shownTodo(todoId: string): boolean {
  if (chatWindow(todoId)?.docked) return false;
  return overlayTodoId() === todoId || Boolean(chatWindow(todoId)) || todoView(todoId) !== null;
}

async function openOverlayOrWindow(kind: 'overlay' | 'window', p: Params): Promise<Record<string, unknown>> {
  const refText = str(p.ref)!;
  const ref = parseSurfaceRef(refText);
  if (!ref) throw new Error(`not a ref: ${refText}`);
  if (kind === 'overlay' && ref.kind !== 'todo') throw new Error('only a todo can be opened as an overlay');
  const id = ref.ref;
  const narrow = isNarrow();
  const existing = chatWindow(id);
  const shownAs = overlayTodoId() === id ? 'overlay' : existing ? 'window' : null;

  if (shownAs) {
    if (kind === 'window' && existing?.docked) {
      if (narrow && ref.kind === 'todo') {
        useChatWindowStore.getState().focus(id);
        return { kind: 'window', id, created: false };
      }
      if (!hasFreeSlot()) throw new Error('no free window slot in the current grid');
      openTodoWindow(id, { quiet: true, viewId: existing.viewId, title: existing.title });
      return { kind: 'window', id, created: false };
    }
    if (kind === 'window' && shownAs === 'window' && p.detached === true && !narrow) {
      const layout = useWindowLayoutStore.getState();
      if (!layout.windows.find((w) => w.id === id)?.size) layout.setDetached(id, true);
      layout.bringToFront(id);
      return { kind: 'window', id, created: false };
    }
    if (shownAs !== kind) throw new Error(`${id} is already open as '${shownAs}'`);
    return { kind, id: kind === 'overlay' ? '' : id, created: false };
  }

  if (kind === 'overlay') {
    useWorkspaceStore.getState().openTodo(activeViewId(), ref.kind === 'todo' ? ref.todoId : id);
    return { kind: 'overlay', id: '', created: true };
  }
  if (narrow && !isSpecialRef(id)) throw new Error('unsupported: floating windows are not available on mobile');
  const todo = ref.kind === 'todo' ? cachedTodo(ref.todoId) : undefined;
  const result = openTodoWindow(id, {
    quiet: true,
    viewId: todo?.projectId ?? activeViewId(),
    title: str(p.title) ?? todo?.content ?? '',
    detached: p.detached === true,
  });
  if (!result.ok) throw new Error(result.error === 'grid-full' ? 'no free window slot in the current grid' : `not a ref: ${refText}`);
  return { kind: 'window', id, created: result.created };
}

async function openPanel(p: Params, ctx: UiCallContext): Promise<Record<string, unknown>> {
  const id = str(p.id);
  if (!id) throw new Error('id (the todo) is required for a panel');
  if (!isTodoId(id)) throw new Error('id (the todo) must be a todo id');
  const view = str(p.view);
  if (!view) throw new Error(`view is required for a panel: ${PANEL_VIEWS.join('|')}`);
  const handle = todoView(id);
  if (!handle || !shownTodo(id)) throw new Error(`Todo ${id} is not open in this frontend`);
  const refText = str(p.ref) ?? '';
  const url = /^https?:\/\//i.test(refText.trim()) ? refText.trim() : undefined;
  switch (view as PanelView) {
    case 'browser':
      // The view opens the address in the todo's browser itself.
      handle.showView('browser', { url: url ?? 'about:blank' });
      break;
    case 'preview':
      handle.showView('preview', url ? { url } : {});
      break;
    case 'terminal':
      if (!handle.hasTerminal()) throw new Error('No terminal session available for this todo');
      handle.showView('terminal');
      break;
    case 'changes':
    case 'agents':
      handle.showView(view as PanelView);
      break;
    default:
      throw new Error(`Unknown panel view: ${view}`);
  }
  await ctx.sleep(PANEL_CHECK_MS);
  const current = handle.currentView();
  if (current !== view) {
    throw new Error(`panel '${view}' did not open${current ? ` (showing '${current}')` : ''} — not available in this todo view`);
  }
  if (view !== 'browser') return { kind: 'panel', id, created: true };
  let ready = Boolean(browserTabsStore.getState().entries[id]?.cdpToken);
  for (let i = 0; i < BROWSER_READY_CHECKS && !ready; i++) {
    await ctx.sleep(BROWSER_READY_STEP_MS);
    ready = Boolean(browserTabsStore.getState().entries[id]?.cdpToken);
  }
  return { kind: 'panel', id, created: true, browserReady: ready };
}

async function openCard(p: Params): Promise<Record<string, unknown>> {
  const projectId = boardProjectId();
  if (!projectId) throw new Error('no project board is open in this frontend');
  const ref = str(p.ref)!;
  const surfaceId = str(p.id) ?? cardIdFor(ref);
  if (!isCardId(surfaceId)) throw new Error('id must be a card id (letters, digits, ".", "_", ":" and "-")');
  const key = trpc.project.surfaces.queryKey({ projectId });
  // Whether this call makes the card: the board's cards as the backend has them now.
  const before = await queryClient()
    .fetchQuery({ ...trpc.project.surfaces.queryOptions({ projectId }), staleTime: 0, retry: false })
    .catch(() => queryClient().getQueryData<BoardSurface[]>(key) ?? []);
  const existed = before.some((c) => c.id === surfaceId);
  const answer = (await rpc().project.upsertSurface.mutate({
    projectId,
    surfaceId,
    ref,
    ...(str(p.title) ? { title: str(p.title) } : {}),
    ...(p.group !== undefined ? { group: typeof p.group === 'string' ? p.group : null } : {}),
  })) as { id?: string; createdAt?: number } | undefined;
  void queryClient().invalidateQueries({ queryKey: key });
  return { kind: 'card', id: answer?.id ?? surfaceId, created: !existed };
}

export async function surfaceOpen(p: Params, ctx: UiCallContext = defaultUiContext): Promise<Record<string, unknown>> {
  if (!str(p.ref) && p.kind !== 'panel') throw new Error('ref is required');
  switch (p.kind) {
    case 'overlay':
    case 'window':
      return openOverlayOrWindow(p.kind, p);
    case 'panel':
      return openPanel(p, ctx);
    case 'card':
      return openCard(p);
  }
  throw new Error(`Unknown surface kind: ${String(p.kind)}`);
}

export async function surfaceFocus(p: Params): Promise<Record<string, unknown>> {
  const id = str(p.id) ?? '';
  switch (p.kind) {
    case 'overlay':
      if (!overlayTodoId()) throw new Error('no overlay is open');
      break;
    case 'window': {
      const c = chatWindow(id);
      if (!c && overlayTodoId() !== id) throw new Error(`${id} is not open in this frontend`);
      if (c?.docked) {
        if (!isNarrow()) openTodoWindow(id, { quiet: true, viewId: c.viewId, title: c.title });
        else useChatWindowStore.getState().focus(id);
      } else if (c) {
        useWindowLayoutStore.getState().bringToFront(id);
        useChatWindowStore.getState().focus(id);
      }
      break;
    }
    case 'panel':
      throw new Error('a panel is focused by opening it');
    case 'card':
      throw new Error('card surfaces live on the board; focus the board instead');
    default:
      throw new Error(`Unknown surface kind: ${String(p.kind)}`);
  }
  await bringAppForward();
  return { ok: true };
}

export async function surfaceClose(p: Params): Promise<Record<string, unknown>> {
  const id = str(p.id) ?? '';
  switch (p.kind) {
    case 'overlay':
      if (!overlayTodoId()) throw new Error('no overlay is open');
      useWorkspaceStore.getState().closeTodo();
      return { ok: true };
    case 'window': {
      const c = chatWindow(id);
      if (!c || c.docked) throw new Error(`${id} has no window in this frontend`);
      useChatWindowStore.getState().close(id);
      return { ok: true };
    }
    case 'panel': {
      const handle = todoView(id);
      if (!handle || !shownTodo(id)) throw new Error(`Todo ${id} is not open in this frontend`);
      handle.closePanel();
      return { ok: true };
    }
    case 'card': {
      const projectId = boardProjectId();
      if (!projectId) throw new Error('no project board is open in this frontend');
      await rpc().project.deleteSurface.mutate({ projectId, surfaceId: id });
      void queryClient().invalidateQueries({ queryKey: trpc.project.surfaces.queryKey({ projectId }) });
      return { ok: true };
    }
  }
  throw new Error(`Unknown surface kind: ${String(p.kind)}`);
}

export async function uiCall(method: unknown, params: unknown, ctx: UiCallContext = defaultUiContext): Promise<unknown> {
  const p = (params && typeof params === 'object' ? params : {}) as Params;
  switch (method) {
    case 'ui.describe':
      return describeUi();
    case 'surface.open':
      return surfaceOpen(p, ctx);
    case 'surface.focus':
      return surfaceFocus(p);
    case 'surface.close':
      return surfaceClose(p);
  }
  throw new Error(`Unknown ui_call method: ${String(method)}`);
}
