// The todo's actions in the page header: its link, sharing it by link, the star, marking it done.
import { useRef } from 'react';
import type { TodoDetail } from '../../../lib/api/router';
import { settings } from '../../../lib/api/settings';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';
import { showError, showSuccess } from '../../../components/ui/toast';
import { useTodoActions } from '../api/todoActions';
import { copyText } from '../../../lib/desktop/clipboard';
import { openTodoWindow } from '../../windows';

export const todoLink = (todoId: string) => `${settings().FRONTEND_URL}/t/${todoId}`;

async function copyLink(todoId: string, title: string, text?: string) {
  const link = todoLink(todoId);
  try {
    await copyText(link);
    showSuccess(title, text ?? link);
  } catch {
    showError('Could not copy the link');
  }
}

export function TodoActionsMenu({ todo, terminalOn, onOpenTerminal }: { todo: TodoDetail; terminalOn?: string | null; onOpenTerminal?: () => void }) {
  const actions = useTodoActions(todo.id, todo.projectId ?? null);
  const shared = !!todo.isPublic;
  const finished = todo.status === 'DONE' || todo.status === 'ARCHIVED';
  // The terminal chosen here takes the keyboard: it opens once the menu has closed (an open menu
  // holds the focus inside it), and the menu gives no focus back to its button, where typed keys
  // would open the menu again and Enter would act on the page.
  const toTerminal = useRef(false);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="panel-button panel-button-icon" aria-label="Todo actions" title="Todo actions">
          <svg width="16" height="16" viewBox="0 0 16 16" fill="currentColor" aria-hidden="true">
            <circle cx="3.5" cy="8" r="1.25" />
            <circle cx="8" cy="8" r="1.25" />
            <circle cx="12.5" cy="8" r="1.25" />
          </svg>
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent
        align="end"
        aria-label="Todo actions"
        onCloseAutoFocus={(e) => {
          if (!toTerminal.current) return;
          toTerminal.current = false;
          e.preventDefault();
          onOpenTerminal?.();
        }}
      >
        {/* The todo goes to a floating window; the page it was shown on gives way to it. */}
        <DropdownMenuItem onSelect={() => void openTodoWindow(todo.id, { viewId: todo.projectId, title: todo.content.split('\n')[0]?.trim() ?? '' })}>Open in a window</DropdownMenuItem>
        <DropdownMenuItem onSelect={() => void copyLink(todo.id, 'Link copied')}>Copy link</DropdownMenuItem>
        {shared ? (
          <DropdownMenuItem onSelect={() => void actions.setShared(false)}>Stop sharing</DropdownMenuItem>
        ) : (
          <DropdownMenuItem
            onSelect={async () => {
              if (await actions.setShared(true)) await copyLink(todo.id, 'Shared by link', 'Anyone with the link can view this TODO. The link is on your clipboard.');
            }}
          >
            Share by link
          </DropdownMenuItem>
        )}
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={() => actions.setStarred(!todo.starred)}>{todo.starred ? 'Unstar' : 'Star'}</DropdownMenuItem>
        {finished ? null : <DropdownMenuItem onSelect={() => actions.markDone()}>Mark as done</DropdownMenuItem>}
        {terminalOn && onOpenTerminal ? (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem
              onSelect={() => {
                toTerminal.current = true;
              }}
            >{`Open terminal on ${terminalOn}`}</DropdownMenuItem>
          </>
        ) : null}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
