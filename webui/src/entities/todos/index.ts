// Todos: a project's list, one todo, the project search, in-place edits, and the board's status
// filter and the sidebar's grouping.
export { todoListQuery, useTodoList, TODO_PAGE_LIMIT, type TodoListFilters } from './api/todoList';
export { todoQuery, useTodo, TODO_MESSAGE_LIMIT } from './api/todoGet';
export { useTodoSearch } from './api/todoSearch';
export { useUpdateTodoContent } from './api/updateTodoContent';
export {
  STATUS_FILTERS,
  NEVER_MS,
  activityCounts,
  isAgentWorking,
  localMidnight,
  normalizeStatusFilter,
  passesStatusFilter,
  statusFilterCounts,
  type IsSetupAgent,
  type StatusFilterId,
} from './statusFilter';
export { VIEW_MODES, effectiveViewMode, offeredViewModes, offeredViewModesOf, type ViewModeId } from './viewModes';
export { assembleGroups, bucketByGroup, byActivity, groupTodos, listedGroups, type TodoGroup } from './grouping';
export { passesPeopleFilter, togglePerson, type PeopleSelection } from './peopleFilter';

// Messages that wait for their todo's start.
export { awaitsStart, scheduledForLater, START_WAITING_STATUSES } from './awaitingStart';

// A prepared request for a new todo, which any screen may hand over:
//   prefillNewTodo(text, { animate?: false, requirements?: [], templateId?: null })
//     then navigate to where a new-todo composer is shown (appNavigate('/') or the new-todo
//     page). The next new-todo composer shown (or the one on screen) takes the text into its
//     field once, replacing its draft; a later call replaces a prefill not yet taken.
//   takePrefill(): the waiting prefill, removed (the composer's side).
export {
  PREFILL_MAX_CHARS,
  prefillNewTodo,
  splitRequirements,
  takePrefill,
  usePrefillStore,
  type Prefill,
  type PrefillOptions,
} from './stores/prefillStore';

// The registry's ready-made todos.
export { templatesQuery, useTemplates } from './api/templatesQuery';
