// The board's state that other screens share: the persisted UI settings ("ui-storage": the view,
// the status filter, the layout mode, open cards), a new todo put on the board, and the search's
// pace.
export {
  useUiStore,
  isFloatingLayout,
  migrateUi,
  UI_DEFAULTS,
  UI_STORAGE_KEY,
  UI_STORAGE_VERSION,
  type LayoutMode,
  type UiSettings,
} from './uiStore';
export { useCreateTodo, type NewTodo } from './createTodo';
export { SEARCH_DEBOUNCE_MS } from './search';
