// The floating windows over the workspace: each open window in its cell or at its own place,
// with a title bar to drag, detach, dock and close it; the docked ones as tabs to bring back;
// and the grid choice. What a window shows comes from the module that registered for its kind.
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { parseSurfaceRef, type SurfaceRef } from '../../../lib/surfaceRef';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';
import { useUserSettings } from '../../../entities/auth';
import { useWorkspaceStore } from '../../../entities/workspace';
import { useTodo } from '../../../entities/todos';
import { useChatWindowStore, setWindowPageSwitch, isNewTodoId, useWindowLayoutStore, windowRect, useWindowHoldStore, usePreviewControls } from '../../../entities/windows';
import { bindWindowStores, openTodoWindow } from '../openTodoWindow';
import { WindowContent } from '../content';
import { AttachIcon, CloseIcon, DetachIcon, DockIcon, GridIcon } from './icons';
import { GridChoices, gridLabel } from './GridChoices';

// The user setting of the automatic column count, once the settings are known.
function useAutoColumnsSetting() {
  const setting = useUserSettings((s) => s?.previewAutoColumns);
  useEffect(() => {
    if (typeof setting === 'number') useWindowLayoutStore.getState().setAutoColumns(setting);
  }, [setting]);
}

const WINDOW_GAP_BELOW_BAR = 8;

// `layoutKey` changes whenever the frame around the windows does (layout mode, sidebar shown).
function useEnvironment(floatingLayout: boolean, layoutKey: string) {
  useEffect(() => {
    const apply = () => {
      const sidebar = document.querySelector<HTMLElement>('.app-shell .sidebar');
      const safeTop = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--safe-area-inset-top')) || 0;
      useWindowLayoutStore.getState().setEnvironment({
        viewport: { width: window.innerWidth, height: window.innerHeight },
        sidebarWidth: sidebar ? Math.round(sidebar.getBoundingClientRect().width) : 0,
        floatingLayout,
        safeTop,
      });
      // The floating layout's bars stay clear of the windows: they start below them.
      const bar = floatingLayout ? document.querySelector<HTMLElement>('.app-shell .floating-bar') : null;
      useWindowLayoutStore.getState().setHeaderReserve(bar ? Math.ceil(bar.getBoundingClientRect().bottom) + WINDOW_GAP_BELOW_BAR : 0);
    };
    apply();
    window.addEventListener('resize', apply);
    return () => window.removeEventListener('resize', apply);
  }, [floatingLayout, layoutKey]);
}

// While a window is dragged or resized nothing on the page is selected: the pointer sweeps
// across text it is not meant to pick up.
const DRAGGING_CLASS = 'window-dragging';
function holdSelection(): void {
  document.documentElement.classList.add(DRAGGING_CLASS);
  window.getSelection()?.removeAllRanges();
}
function releaseSelection(): void {
  document.documentElement.classList.remove(DRAGGING_CLASS);
}

function windowTitle(ref: SurfaceRef | null, fallback: string, id: string): string {
  if (isNewTodoId(id)) return 'New todo';
  if (fallback) return fallback;
  if (!ref) return id;
  switch (ref.kind) {
    case 'connect':
      return `Connect ${ref.key}`;
    case 'stream':
      return `Sign in to ${ref.toolKey}`;
    case 'todo':
      return 'Untitled Todo';
    default:
      return ref.ref;
  }
}

// A todo window opened without a title (an agent's, say) is named after the todo once it is known.
function useWindowName(id: string, title: string): { ref: SurfaceRef | null; name: string } {
  const ref = parseSurfaceRef(id);
  const todo = useTodo(!title && ref?.kind === 'todo' ? ref.todoId : null);
  return { ref, name: windowTitle(ref, title || todo.data?.content?.trim() || '', id) };
}

function DockedWindow({ chat }: { chat: { ref: string; title: string; viewId: string | null } }) {
  const { name } = useWindowName(chat.ref, chat.title);
  return (
    <button type="button" className="button docked-window" aria-label={`Show ${name}`} onClick={() => openTodoWindow(chat.ref, { viewId: chat.viewId, title: chat.title })}>
      {name}
    </button>
  );
}

function Window({ id, title, viewId }: { id: string; title: string; viewId: string | null }) {
  const rect = useWindowLayoutStore(useShallow((s) => windowRect(s, id)));
  const detached = useWindowLayoutStore((s) => Boolean(s.windows.find((w) => w.id === id)?.size));
  const swapTarget = useWindowLayoutStore((s) => s.swapTargetId === id);
  const focused = useChatWindowStore((s) => s.focusedWindowId === id);
  const highlighted = useChatWindowStore((s) => s.highlightedTodoId === id);
  const drag = useRef<{ dx: number; dy: number; moved: boolean } | null>(null);
  const { ref, name } = useWindowName(id, title);
  const selecting = usePreviewControls((s) => s.selecting);
  const selected = usePreviewControls((s) => s.selected.includes(id));
  if (!rect) return null;
  const layout = () => useWindowLayoutStore.getState();
  const chats = () => useChatWindowStore.getState();
  const front = () => {
    layout().bringToFront(id);
    chats().focus(id);
  };

  const onPointerDown = (e: ReactPointerEvent<HTMLElement>) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest('button, input')) return;
    holdSelection();
    front();
    const r = windowRect(layout(), id)!;
    drag.current = { dx: e.clientX - r.left, dy: window.innerHeight - e.clientY - r.bottom, moved: false };
    e.currentTarget.setPointerCapture(e.pointerId);
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d) return;
    d.moved = true;
    layout().move(id, e.clientX - d.dx, window.innerHeight - e.clientY - d.dy);
    layout().hoverMark(id);
  };
  const onPointerUp = () => {
    releaseSelection();
    const d = drag.current;
    drag.current = null;
    if (d?.moved) layout().snapToGrid(id);
  };
  const onResize = (e: ReactPointerEvent<HTMLElement>) => {
    e.preventDefault();
    holdSelection();
    const start = { x: e.clientX, y: e.clientY, w: rect.width, h: rect.height };
    const move = (ev: PointerEvent) => layout().resize(id, start.w + ev.clientX - start.x, start.h + ev.clientY - start.y);
    const up = () => {
      releaseSelection();
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  const close = () => (isNewTodoId(id) ? chats().closeNewTodo(id) : chats().close(id));

  return (
    <section
      className="floating-window"
      role="dialog"
      aria-modal={false}
      aria-label={name}
      data-focused={focused || undefined}
      data-highlighted={highlighted || undefined}
      data-swap-target={swapTarget || undefined}
      data-detached={detached || undefined}
      data-selected={selected || undefined}
      style={{ left: rect.left, bottom: rect.bottom, width: rect.width, height: rect.height, zIndex: rect.zIndex }}
      onPointerDownCapture={() => chats().focus(id)}
    >
      <header className="floating-window-bar" onPointerDown={onPointerDown} onPointerMove={onPointerMove} onPointerUp={onPointerUp} onPointerCancel={onPointerUp}>
        {selecting ? (
          <input type="checkbox" className="floating-window-select" aria-label={`Select ${name}`} checked={selected} onChange={() => usePreviewControls.getState().toggleSelected(id)} />
        ) : null}
        <span className="floating-window-title" title={name}>
          {name}
        </span>
        <div className="floating-window-actions">
          {isNewTodoId(id) ? null : (
            <button type="button" className="icon-button" aria-label={detached ? `Attach ${name} to the grid` : `Detach ${name}`} onClick={() => layout().setDetached(id, !detached)}>
              {detached ? <AttachIcon /> : <DetachIcon />}
            </button>
          )}
          {isNewTodoId(id) ? null : (
            <button type="button" className="icon-button" aria-label={`Dock ${name}`} onClick={() => chats().dock(id)}>
              <DockIcon />
            </button>
          )}
          <button type="button" className="icon-button" aria-label={`Close ${name}`} onClick={close}>
            <CloseIcon />
          </button>
        </div>
      </header>
      <div className="floating-window-body">
        <WindowContent props={{ id, ref, viewId, title: name }} />
      </div>
      {detached ? <div className="floating-window-resize" aria-hidden onPointerDown={onResize} /> : null}
    </section>
  );
}

function GridMenu() {
  const grid = useWindowLayoutStore((s) => s.grid);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger className="button floating-grid-button" aria-label={`Window layout: ${gridLabel(grid)}`}>
        <GridIcon />
        {gridLabel(grid)}
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <GridChoices grid={grid} />
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function FloatingWindows({ floatingLayout = false, layoutKey = '' }: { floatingLayout?: boolean; layoutKey?: string }) {
  useEnvironment(floatingLayout, layoutKey);
  useAutoColumnsSetting();
  useEffect(() => {
    bindWindowStores();
    // A todo window opened while a page other than the composer is shown brings the composer
    // back beneath the windows.
    // So does one opened while a todo is shown over the board, which would hide it.
    setWindowPageSwitch(() => {
      const ws = useWorkspaceStore.getState();
      if (ws.activePage === null ? ws.activeTodoId !== null : ws.activePage !== 'new') ws.openPage('new');
    });
    return () => setWindowPageSwitch(null);
  }, []);
  const overlay = useWorkspaceStore((s) => (s.activePage === null ? s.activeTodoId : null));
  const chats = useChatWindowStore((s) => s.chats);
  const newTodos = useChatWindowStore((s) => s.newTodos);
  const held = useWindowHoldStore((s) => s.holders);
  // Parked previews wait in the tabs; the new-todo windows, which have no tab, wait hidden.
  const parked = usePreviewControls((s) => s.parked);
  const shown = chats.filter((c) => !c.docked && c.ref !== overlay && !held[c.ref]);
  const docked = chats.filter((c) => c.docked);
  if (shown.length === 0 && docked.length === 0 && newTodos.length === 0) return null;
  // A todo shown over the board covers the windows; they stay open (and keep their state)
  // beneath it.
  return (
    <div className="floating-windows" aria-label="Windows" hidden={overlay !== null}>
      {shown.map((c) => (
        <Window key={c.ref} id={c.ref} title={c.title} viewId={c.viewId} />
      ))}
      {parked
        ? null
        : newTodos.map((n) => (
            <Window key={n.id} id={n.id} title="" viewId={n.viewId} />
          ))}
      <nav className="floating-windows-bar" aria-label="Window controls">
        {docked.map((c) => (
          <DockedWindow key={c.ref} chat={c} />
        ))}
        {floatingLayout ? null : <GridMenu />}
      </nav>
    </div>
  );
}
