// Which board views are offered: the switch only for more than 8 todos (or more pages), "Time"
// only for more than 10, more pages, or todos created at least two hours apart.
import type { Todo } from '../../lib/api/router';

export const VIEW_MODES = [
  { id: 'board', label: 'Board', title: 'Cards, grouped by workstream' },
  { id: 'list', label: 'List', title: 'One column, newest first' },
  { id: 'time', label: 'Time', title: 'When each todo actually ran' },
] as const;

export type ViewModeId = (typeof VIEW_MODES)[number]['id'];

const TIME_SPAN_MS = 7_200_000;

export function offeredViewModes(todos: readonly Todo[], hasMorePages: boolean): ViewModeId[] {
  return offeredViewModesOf(todos.length, hasMorePages, () => todos);
}

// The same for `count` loaded todos, read (`todos()`) only when few are loaded: a board of
// thousands then pays nothing for it on a change of its list.
export function offeredViewModesOf(count: number, hasMorePages: boolean, todos: () => readonly Todo[]): ViewModeId[] {
  if (count <= 8 && !hasMorePages) return [];
  const time = count > 10 || hasMorePages || createdSpan(todos()) >= TIME_SPAN_MS;
  return time ? ['board', 'list', 'time'] : ['board', 'list'];
}

function createdSpan(todos: readonly Todo[]): number {
  const created = todos.map((t) => t.createdAt);
  return created.length ? Math.max(...created) - Math.min(...created) : 0;
}

// The mode the board shows: the chosen one when it is offered, else "board".
export function effectiveViewMode(chosen: ViewModeId, offered: readonly ViewModeId[]): ViewModeId {
  return offered.includes(chosen) ? chosen : 'board';
}
