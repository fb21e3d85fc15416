// Where a todo made from the board's prompt dock is shown: in a preview window, taking the place
// of an empty new-todo window of the project when there is one, so the board stays in view. A
// narrowing status filter gives way so the new todo is on the board too. On a phone, where there
// are no windows, the composer lets go of the keyboard and the todo is revealed a moment later.
import { useUiStore } from '../../entities/board';
import { useWorkspaceStore } from '../../entities/workspace';
import { openTodoWindow } from '../windows';
import { useChatWindowStore } from '../../entities/windows';

export const PHONE_REVEAL_MS = 350;

export interface DockCreatedEnv {
  phone: boolean;
  // Whether a new-todo window's composer holds nothing typed.
  isEmpty(newTodoId: string): boolean;
}

export function showDockCreated(todoId: string, projectId: string, env: DockCreatedEnv): void {
  const { boardStatus, setUi } = useUiStore.getState();
  if (boardStatus !== 'all' && boardStatus !== 'open') setUi({ boardStatus: 'all' });
  const windows = useChatWindowStore.getState();
  if (env.phone) {
    (document.activeElement as HTMLElement | null)?.blur?.();
    setTimeout(() => useWorkspaceStore.getState().openTodo(projectId, todoId), PHONE_REVEAL_MS);
    return;
  }
  const slot = windows.newTodos.find((n) => n.viewId === projectId && env.isEmpty(n.id));
  if (slot) windows.convertNewTodoToPreview(slot.id, todoId, '');
  else openTodoWindow(todoId, { viewId: projectId });
}
