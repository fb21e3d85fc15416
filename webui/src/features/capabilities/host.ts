// How the capabilities reach screens other modules draw. The todo page registers each todo view
// it shows (its side panel's views, its terminal); A
// capability asks through these handles and never reaches into the other modules' state.

export type PanelView = 'changes' | 'agents' | 'preview' | 'browser' | 'terminal';
export const PANEL_VIEWS: readonly PanelView[] = ['changes', 'agents', 'preview', 'browser', 'terminal'];

export interface TodoViewHandle {
  // The view the todo's side panel shows now, or null when it shows none.
  currentView(): PanelView | string | null;
  // Switches the side panel to a view; for "browser" and "preview" with an address to open.
  showView(view: PanelView, options?: { url?: string }): void;
  closePanel(): void;
  hasTerminal(): boolean;
  // Where the view lives: the overlay (the todo page over the board) or a floating window.
  place: 'overlay' | 'window';
}

const todoViews = new Map<string, Set<TodoViewHandle>>();

export function registerTodoView(todoId: string, handle: TodoViewHandle): () => void {
  let set = todoViews.get(todoId);
  if (!set) todoViews.set(todoId, (set = new Set()));
  set.add(handle);
  return () => {
    set.delete(handle);
    if (set.size === 0 && todoViews.get(todoId) === set) todoViews.delete(todoId);
  };
}

export function todoView(todoId: string): TodoViewHandle | null {
  const set = todoViews.get(todoId);
  if (!set || set.size === 0) return null;
  // The most recently registered one is the one the user looks at.
  return [...set][set.size - 1]!;
}

export function registeredTodoViews(): [string, TodoViewHandle][] {
  const out: [string, TodoViewHandle][] = [];
  for (const [id, set] of todoViews) if (set.size) out.push([id, [...set][set.size - 1]!]);
  return out;
}
