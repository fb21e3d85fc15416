// A page that shows a todo outside the floating windows (the todo page in the main area, the
// guest view, an embedding) holds that todo's window: the layer leaves the window out, so the
// todo is not drawn twice, and keeps its place in the grid. Letting go brings it back.
import { create } from 'zustand';

interface HoldState {
  holders: Record<string, readonly string[]>;
}

export const useWindowHoldStore = create<HoldState>()(() => ({ holders: {} }));

export function holdTodoWindow(todoId: string, holder: string): void {
  useWindowHoldStore.setState((s) => {
    const list = s.holders[todoId] ?? [];
    return list.includes(holder) ? s : { holders: { ...s.holders, [todoId]: [...list, holder] } };
  });
}

export function releaseTodoWindow(todoId: string, holder: string): void {
  useWindowHoldStore.setState((s) => {
    const list = s.holders[todoId];
    if (!list?.includes(holder)) return s;
    const holders = { ...s.holders };
    const rest = list.filter((h) => h !== holder);
    if (rest.length > 0) holders[todoId] = rest;
    else delete holders[todoId];
    return { holders };
  });
}

export const isWindowHeld = (todoId: string) => (useWindowHoldStore.getState().holders[todoId]?.length ?? 0) > 0;
