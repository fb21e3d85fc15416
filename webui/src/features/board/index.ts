// The board of todos: group cards in columns, dragging between groups, group order, automatic
// grouping, the emergency stop, the other views, and the persisted UI settings.
export { BoardView, type BoardViewProps } from './components/BoardView';
export type { BoardFilters } from './components/useBoardModel';
export { useUiStore, UI_STORAGE_KEY, type UiSettings } from './stores/uiStore';
export { prependTodo } from './api/boardCache';
export { useCreateTodo, type NewTodo } from './api/createTodo';
