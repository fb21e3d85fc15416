// Shown outside the floating windows, the page holds the todo's window; going back lets go of it
// first, so the window is there again whatever the back action does. Gives the back action.
import { useCallback, useEffect } from 'react';
import { appNavigate } from '../../../entities/workspace';
import { holdTodoWindow, releaseTodoWindow } from '../../../entities/windows';

interface WindowHold {
  todoId: string;
  // This page's own id among the pages showing the todo.
  instance: string;
  inWindow: boolean;
  readOnly: boolean;
  viewId: string;
  onBack?: () => void;
}

export function useWindowHold({ todoId, instance, inWindow, readOnly, viewId, onBack }: WindowHold): () => void {
  useEffect(() => {
    if (inWindow) return;
    holdTodoWindow(todoId, instance);
    return () => releaseTodoWindow(todoId, instance);
  }, [inWindow, todoId, instance]);
  return useCallback(() => {
    releaseTodoWindow(todoId, instance);
    if (onBack) onBack();
    else appNavigate(readOnly ? '/' : `/${viewId}`);
  }, [onBack, readOnly, viewId, todoId, instance]);
}
