// The board's status filter: its categories in menu order, what each matches, and the counts.
import type { Todo, TodoStatus } from '../../lib/api/router';

// The latest representable date: a paused todo scheduled then was never started.
export const NEVER_MS = 8_640_000_000_000_000;

export const STATUS_FILTERS = [
  { id: 'open', label: 'Open' },
  { id: 'running', label: 'Running' },
  { id: 'needs', label: 'Needs you' },
  { id: 'unstarted', label: 'Not started' },
  { id: 'other', label: 'Other' },
  { id: 'done', label: 'Done' },
  { id: 'all', label: 'All' },
] as const;

export type StatusFilterId = (typeof STATUS_FILTERS)[number]['id'];

const RUNNING = new Set<TodoStatus>(['RUNNING', 'COMPACTING', 'STOPPING', 'TODO']);
const NEEDS = new Set<TodoStatus>(['WAITING_FOR_USER', 'REVIEW_REQUESTED', 'ERROR', 'READY']);
const OTHER = new Set<TodoStatus>(['READY_CHECKED', 'ERROR_CHECKED', 'CANCELLED', 'CANCELLED_CHECKED', 'SCHEDULED', 'POSTPONED']);
const FINISHED = new Set<TodoStatus>(['DONE', 'ARCHIVED']);
const HIDDEN = new Set<TodoStatus>(['PROPOSED', 'DISMISSED', 'DELETED']);

// Whether the todo's agent has a turn under way or about to start (a status the "Running"
// category counts); otherwise the agent is idle.
export const isAgentWorking = (status: TodoStatus | null | undefined): boolean => !!status && RUNNING.has(status);

// Whether an agent id is the built-in setup agent's: its paused todos are not "not started".
export type IsSetupAgent = (agentSettingsId: string | null | undefined) => boolean;

export function isUnstarted(todo: Todo, isSetupAgent: IsSetupAgent): boolean {
  return todo.status === 'PAUSED' && todo.scheduledTimestamp === NEVER_MS && !isSetupAgent(todo.agentSettingsId);
}

export function matchesCategory(id: StatusFilterId, todo: Todo, isSetupAgent: IsSetupAgent): boolean {
  switch (id) {
    case 'all':
      return true;
    case 'open':
      return !FINISHED.has(todo.status);
    case 'running':
      return RUNNING.has(todo.status);
    case 'needs':
      return NEEDS.has(todo.status);
    case 'unstarted':
      return isUnstarted(todo, isSetupAgent);
    case 'other':
      return OTHER.has(todo.status) || (todo.status === 'PAUSED' && !isUnstarted(todo, isSetupAgent));
    case 'done':
      return FINISHED.has(todo.status);
  }
}

export const normalizeStatusFilter = (stored: unknown): StatusFilterId =>
  STATUS_FILTERS.some((f) => f.id === stored) ? (stored as StatusFilterId) : 'all';

// "all" and "open" look at every todo; a narrower category never shows proposed or gone todos.
export function passesStatusFilter(id: StatusFilterId, todo: Todo, isSetupAgent: IsSetupAgent): boolean {
  if (id === 'all' || id === 'open') return matchesCategory(id, todo, isSetupAgent);
  return !HIDDEN.has(todo.status) && matchesCategory(id, todo, isSetupAgent);
}

// The menu's count per category: the todos that are neither proposed nor gone and match it.
export function statusFilterCounts(todos: readonly Todo[], isSetupAgent: IsSetupAgent): Record<StatusFilterId, number> {
  const counts = Object.fromEntries(STATUS_FILTERS.map((f) => [f.id, 0])) as Record<StatusFilterId, number>;
  for (const todo of todos) {
    if (HIDDEN.has(todo.status)) continue;
    for (const f of STATUS_FILTERS) if (matchesCategory(f.id, todo, isSetupAgent)) counts[f.id]++;
  }
  return counts;
}

export function localMidnight(now: number): number {
  const d = new Date(now);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

// The board's activity counters; proposed todos count in none of them.
export function activityCounts(todos: readonly Todo[], isSetupAgent: IsSetupAgent, now = Date.now()) {
  const midnight = localMidnight(now);
  const counts = { running: 0, needs: 0, doneToday: 0 };
  for (const todo of todos) {
    if (todo.status === 'PROPOSED') continue;
    if (matchesCategory('running', todo, isSetupAgent)) counts.running++;
    if (matchesCategory('needs', todo, isSetupAgent)) counts.needs++;
    if (todo.status === 'DONE' && todo.lastActivityAt >= midnight) counts.doneToday++;
  }
  return counts;
}
