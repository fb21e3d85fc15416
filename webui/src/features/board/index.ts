// The board of todos: group cards in columns, dragging between groups, group order, automatic
// grouping, the emergency stop, the other views, and the persisted UI settings.
export { BoardView } from './components/BoardView';
export { useUiStore, isFloatingLayout, type LayoutMode } from './stores/uiStore';
export { useCreateTodo } from './api/createTodo';
export { SEARCH_DEBOUNCE_MS } from './model/useBoardQueries';
