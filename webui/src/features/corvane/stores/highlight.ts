// The todo the assistant makes glow: its window through the windows' own highlight, its board
// card by "data-corvane-glow", both for a few seconds.
import { useChatWindowStore } from '../../../entities/windows';

export const GLOW_MS = 6000;

let timer: ReturnType<typeof setTimeout> | null = null;

function mark(todoId: string | null) {
  if (typeof document === 'undefined') return;
  document.querySelectorAll('[data-corvane-glow]').forEach((el) => el.removeAttribute('data-corvane-glow'));
  if (!todoId) return;
  document.querySelectorAll(`[data-todo-id="${CSS.escape(todoId)}"]`).forEach((el) => el.setAttribute('data-corvane-glow', ''));
}

export function highlightTodo(todoId: string): void {
  useChatWindowStore.getState().highlight(todoId);
  mark(todoId);
  if (timer) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    if (useChatWindowStore.getState().highlightedTodoId === todoId) useChatWindowStore.getState().highlight(null);
    mark(null);
  }, GLOW_MS);
}

export const highlightedTodo = () => useChatWindowStore.getState().highlightedTodoId;
