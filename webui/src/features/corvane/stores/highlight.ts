// The todo the assistant makes glow: the board's card and the todo's window carry
// "data-corvane-glow" while it lasts.
import { create } from 'zustand';

export const GLOW_MS = 6000;

interface HighlightState {
  todoId: string | null;
}

export const useCorvaneHighlight = create<HighlightState>()(() => ({ todoId: null }));

let timer: ReturnType<typeof setTimeout> | null = null;

function mark(todoId: string | null) {
  if (typeof document === 'undefined') return;
  document.querySelectorAll('[data-corvane-glow]').forEach((el) => el.removeAttribute('data-corvane-glow'));
  if (!todoId) return;
  document.querySelectorAll(`[data-todo-id="${CSS.escape(todoId)}"]`).forEach((el) => el.setAttribute('data-corvane-glow', ''));
}

export function highlightTodo(todoId: string): void {
  useCorvaneHighlight.setState({ todoId });
  mark(todoId);
  if (timer) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    useCorvaneHighlight.setState({ todoId: null });
    mark(null);
  }, GLOW_MS);
}

export const highlightedTodo = () => useCorvaneHighlight.getState().todoId;
