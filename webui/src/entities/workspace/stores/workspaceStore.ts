// The workspace: what the application shell shows, derived from the address. The store follows
// the router (the shell calls `syncPath` on every path change); its operations only navigate, and
// the path change feeds back.
import { create } from 'zustand';
import { isTodoId, isUuid, isViewId } from '../../../lib/ids';
import { appNavigate } from '../navigate';

export type WorkspacePage =
  | 'registry'
  | 'brand'
  | 'new'
  | 'downloads'
  | 'plan'
  | 'billing'
  | 'usage'
  | 'team'
  | 'coupon';

export const PAGE_PATHS: Record<WorkspacePage, string> = {
  registry: '/todos',
  brand: '/brand',
  new: '/new',
  downloads: '/downloads',
  plan: '/plan',
  billing: '/billing',
  usage: '/usage',
  team: '/team',
  coupon: '/coupon',
};

export interface WorkspaceState {
  activeTodoId: string | null;
  // The empty text on "/board": the board of whichever project is current.
  activeViewId: string | null;
  activePage: WorkspacePage | null;
  brandScopedViewId: string | null;
  onBoardRoute: boolean;
  hasSyncedPath: boolean;
}

export const initialWorkspace: WorkspaceState = {
  activeTodoId: null,
  activeViewId: null,
  activePage: null,
  brandScopedViewId: null,
  onBoardRoute: false,
  hasSyncedPath: false,
};

const SINGLE_SEGMENT_PAGES = new Set<WorkspacePage>(['plan', 'billing', 'usage', 'team', 'coupon']);

type Change = Partial<WorkspaceState>;

function pageChange(page: WorkspacePage, viewId?: string): Change {
  return {
    activePage: page,
    ...(viewId !== undefined ? { activeViewId: viewId } : {}),
    brandScopedViewId: page === 'brand' && viewId !== undefined ? viewId : null,
    activeTodoId: null,
    onBoardRoute: false,
  };
}

// What a path changes in the workspace, first matching rule first. A segment is taken as a view
// or todo only when it is such an id: an unknown first segment ("/shell", "/downloads/app",
// "/x/new") must never become a project to load.
export function workspaceChange(path: string): Change {
  const segments = path.split('/').filter(Boolean);
  const a = segments[0] ?? '';
  const b = segments[1] ?? '';
  const n = segments.length;

  if (n === 2 && a === 't' && isUuid(b)) return { activeTodoId: b, activePage: null, onBoardRoute: false };

  if (n === 1 && a === 'board') return { activeViewId: '', onBoardRoute: true, activeTodoId: null, activePage: null, brandScopedViewId: null };
  if (n === 2 && b === 'board' && isViewId(a)) return { activeViewId: a, onBoardRoute: true, activeTodoId: null, activePage: null, brandScopedViewId: null };

  if (n === 2 && (b === 'brand' || b === 'new') && isViewId(a)) return pageChange(b, a);
  if (n === 1 && (a === 'brand' || a === 'new')) return pageChange(a);
  if (a === 'todos') return pageChange('registry');
  if (n === 1 && a === 'downloads') return pageChange('downloads');
  if (n === 1 && SINGLE_SEGMENT_PAGES.has(a as WorkspacePage)) return pageChange(a as WorkspacePage);
  if (a === 'template' || a === 'share') return pageChange('new');

  const viewId = isViewId(a) ? a : null;
  const todoId = viewId !== null && isUuid(b) ? b : null;
  return { activeViewId: viewId, activeTodoId: todoId, activePage: null, onBoardRoute: false };
}

function differs(state: WorkspaceState, change: Change): boolean {
  return (Object.keys(change) as (keyof WorkspaceState)[]).some((k) => state[k] !== change[k]);
}

interface WorkspaceStore extends WorkspaceState {
  syncPath(path: string): void;
  openTodo(viewId: string | null | undefined, todoId: string): void;
  closeTodo(): void;
  openPage(page: WorkspacePage, ctx?: { defaultProjectId?: string | null }): void;
  closePage(): void;
}

// The default project's composer needs no view in its path.
function newTodoPath(view: string | null, defaultProjectId?: string | null): string {
  const plain = !view || view === 'default' || view === defaultProjectId || !isUuid(view);
  return plain ? '/new' : `/${view}/new`;
}

function viewPath(viewId: string | null): string {
  return viewId ? `/${viewId}` : '/';
}

export const useWorkspaceStore = create<WorkspaceStore>()((set, get) => ({
  ...initialWorkspace,

  syncPath(path) {
    const change: Change = { ...workspaceChange(path || '/'), hasSyncedPath: true };
    if (differs(get(), change)) set(change);
  },

  // Both go into the address: anything but an id could name another page ("../billing").
  openTodo(viewId, todoId) {
    if (!isTodoId(todoId)) throw new Error(`Not a todo id: ${JSON.stringify(todoId).slice(0, 80)}`);
    if (viewId && isViewId(viewId)) set({ activeViewId: viewId });
    appNavigate(`/t/${todoId}`);
  },

  closeTodo() {
    appNavigate(viewPath(get().activeViewId));
  },

  openPage(page, ctx = {}) {
    // The brand workspace has an entry of its own; asking for it here leaves it.
    if (page === 'brand') {
      get().closePage();
      return;
    }
    if (page === 'new') {
      appNavigate(newTodoPath(get().activeViewId, ctx.defaultProjectId));
      return;
    }
    appNavigate(PAGE_PATHS[page]);
  },

  closePage() {
    appNavigate(viewPath(get().activeViewId));
  },
}));

// The new-todo page of the current view with a prompt to prefill.
export function newTodoPrefillLink(text: string, opts: { animate?: boolean; viewId?: string | null; defaultProjectId?: string | null } = {}): string {
  const view = opts.viewId === undefined ? useWorkspaceStore.getState().activeViewId : opts.viewId;
  return `${newTodoPath(view, opts.defaultProjectId)}?prompt=${encodeURIComponent(text)}${opts.animate ? '' : '&animate=0'}`;
}
