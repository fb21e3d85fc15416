// The controls of the preview windows in the layout's top bar: "View options" (a new-todo popup,
// the grid layout, the virtual desktops, selection mode), parking the previews in tabs, and the bar of the selection
// mode that copies, marks done or closes the chosen windows.
import { useEffect, useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../../components/ui/dropdown-menu';
import { showError, showSuccess } from '../../../components/ui/toast';
import { copyText } from '../../../lib/desktop/clipboard';
import { rpc } from '../../../lib/api/trpc';
import { settings } from '../../../lib/api/settings';
import { queryClient } from '../../../lib/api/queryClient';
import { todoQuery } from '../../../entities/todos';
import { createLogger } from '../../../lib/logger';
import { useChatWindowStore, useWindowLayoutStore, usePreviewControls } from '../../../entities/windows';
import { copyLinksText, isTodoWindowId, plural } from '../logic/selection';
import { GridIcon } from './icons';
import { GridChoices, gridLabel } from './GridChoices';
import { DesktopChoices, useDesktopsOffered } from './DesktopChoices';
import { errorText } from '../../../lib/errors';

const log = createLogger('windows');


// Windows open, new-todo windows included: what the peek and the selection have to work on.
function useOpenWindows() {
  const { chats, newTodos } = useChatWindowStore(useShallow((s) => ({ chats: s.chats, newTodos: s.newTodos })));
  return useMemo(() => [...chats.filter((c) => !c.docked).map((c) => ({ id: c.ref, title: c.title })), ...newTodos.map((n) => ({ id: n.id, title: '' }))], [chats, newTodos]);
}

export function ViewOptions({ viewId, phone }: { viewId: string | null; phone: boolean }) {
  const grid = useWindowLayoutStore((s) => s.grid);
  const desktops = useDesktopsOffered(phone);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="floating-bar-button" aria-label="View options">
          <GridIcon />
          <span className="floating-bar-label">{gridLabel(grid)}</span>
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" collisionPadding={8} className="menu view-options">
        {phone ? null : (
          <>
            <DropdownMenuItem onSelect={() => useChatWindowStore.getState().addNewTodo(viewId)}>New todo popup</DropdownMenuItem>
            <DropdownMenuSeparator />
          </>
        )}
        <DropdownMenuLabel>Grid layout</DropdownMenuLabel>
        <GridChoices grid={grid} />
        <DropdownMenuSeparator />
        {desktops ? (
          <>
            <DesktopChoices />
            <DropdownMenuSeparator />
          </>
        ) : null}
        <DropdownMenuItem onSelect={() => usePreviewControls.getState().startSelecting()}>Select windows…</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

// "Peek" while windows are out, "Restore" while the peek keeps them in tabs.
export function ParkPreviewsButton() {
  const open = useOpenWindows().length;
  const parked = usePreviewControls((s) => s.parked);
  if (parked) {
    return (
      <button type="button" className="floating-bar-button" title="Restore previews: bring back your windows" onClick={() => usePreviewControls.getState().restore()}>
        Restore previews
      </button>
    );
  }
  if (open === 0) return null;
  return (
    <button type="button" className="floating-bar-button" title="Peek: park previews in tabs to see the board" onClick={() => usePreviewControls.getState().park()}>
      Peek
    </button>
  );
}

// A window opened without a title shows its todo's text, as far as this page has it.
const shownTitle = (w: { id: string; title: string }) => w.title || queryClient().getQueryData(todoQuery(w.id).queryKey)?.content || '';

async function copyLinks(windows: { id: string; title: string }[]) {
  const { text, count } = copyLinksText(
    windows.map((w) => ({ id: w.id, title: shownTitle(w) })),
    settings().FRONTEND_URL,
  );
  if (count === 0) return;
  try {
    await copyText(text);
    showSuccess(`${plural(count, 'private link', 'private links')} copied.`);
  } catch (e) {
    log.warn('Could not copy links:', e);
    showError('Could not copy links.');
  }
}

async function markDone(ids: string[]) {
  const results = await Promise.allSettled(ids.map((todoId) => rpc().todo.updateStatus.mutate({ todoId, status: 'DONE' })));
  const done = results.filter((r) => r.status === 'fulfilled').length;
  if (done) showSuccess(`${plural(done, 'TODO', 'TODOs')} marked done.`);
  const failed = results.find((r): r is PromiseRejectedResult => r.status === 'rejected');
  if (failed) showError('Could not mark every TODO done', errorText(failed.reason));
}

function closeWindows(ids: string[]) {
  const chats = useChatWindowStore.getState();
  const newTodos = ids.filter((id) => chats.newTodos.some((n) => n.id === id));
  for (const id of newTodos) chats.closeNewTodo(id);
  chats.closeMany(ids.filter((id) => !newTodos.includes(id)));
  showSuccess(`${plural(ids.length, 'preview', 'previews')} closed.`);
}

export function WindowSelectionBar() {
  const windows = useOpenWindows();
  const selected = usePreviewControls((s) => s.selected);
  const controls = usePreviewControls.getState;
  const chosen = windows.filter((w) => selected.includes(w.id));
  const todos = chosen.filter((w) => isTodoWindowId(w.id));
  const all = windows.length > 0 && chosen.length === windows.length;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented) controls().stopSelecting();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [controls]);
  const after = (fn: () => unknown) => () => {
    void fn();
    controls().setSelected([]);
  };
  return (
    <div className="window-selection-bar" role="toolbar" aria-label="Window selection">
      <span className="window-selection-count">{chosen.length ? `${chosen.length} selected` : 'Select windows'}</span>
      <button type="button" className="floating-bar-button" disabled={windows.length === 0} onClick={() => controls().setSelected(all ? [] : windows.map((w) => w.id))}>
        {all ? 'Clear' : 'Select all'}
      </button>
      <button type="button" className="floating-bar-button" disabled={todos.length === 0} onClick={() => void copyLinks(todos)}>
        Copy links
      </button>
      <button type="button" className="floating-bar-button" disabled={todos.length === 0} onClick={after(() => markDone(todos.map((w) => w.id)))}>
        Mark done
      </button>
      <button type="button" className="floating-bar-button" disabled={chosen.length === 0} onClick={after(() => closeWindows(chosen.map((w) => w.id)))}>
        Close
      </button>
      <button type="button" className="floating-bar-button" aria-label="Exit window selection" title="Exit selection (Esc)" onClick={() => controls().stopSelecting()}>
        Done
      </button>
    </div>
  );
}
