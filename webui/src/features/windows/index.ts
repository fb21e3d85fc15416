// Floating windows: the todos (and device connection or stream windows) the user keeps open
// beside the overlay, tiled into a grid or placed freely; the window list, the geometry, the
// opening rule, and the layer that draws them.
export {
  useChatWindowStore,
  migrateChats,
  CHAT_STORAGE_KEY,
  type ChatWindow,
  type ChatWindowState,
  type ChatWindowStore,
  type NewTodoWindow,
  type OpenOptions,
  type CloseOptions,
} from './stores/chatWindowStore';
export {
  useWindowLayoutStore,
  currentGrid,
  windowRect,
  isNewTodoId,
  initialLayoutState,
  storedAutoColumns,
  WINDOW_STORAGE_KEY,
  GRID_MODE_KEY,
  AUTO_COLUMNS_KEY,
  NEW_TODO_PREFIX,
  type SavedGeometry,
  type WindowLayoutState,
  type WindowLayoutStore,
} from './stores/windowLayoutStore';
export {
  openTodoWindow,
  hasFreeSlot,
  isFloating,
  applyGrid,
  bindWindowStores,
  reopenClosedWindows,
  shownWindowIds,
  GRID_FULL_TOAST_ID,
  DETACHED_REQUEST_SIZE,
  type OpenWindowOptions,
  type OpenWindowResult,
} from './openTodoWindow';
export {
  GRID_PRESETS,
  parseGrid,
  usableArea,
  cellSize,
  gridCells,
  fillOrder,
  composerLift,
  centreColumns,
  layoutPass,
  type Environment,
  type GridChoice,
  type GridSize,
  type LayoutWindow,
  type Position,
  type Size,
} from './logic/grid';
export { openChatTodoIds, useOpenChatTodoIds } from './openChatTodos';
export { useWindowReserve, type ReserveKind } from './reserves';
export { registerWindowContent, type WindowContentProps, type WindowKind } from './content';
export { FloatingWindows } from './components/FloatingWindows';

// A page showing a todo outside the windows holds the todo's window until it lets go.
export { holdTodoWindow, releaseTodoWindow, isWindowHeld, useWindowHoldStore } from './stores/holdStore';

// The layout's top bar: the windows' view options, the peek and the selection mode.
export { ViewOptions, ParkPreviewsButton, WindowSelectionBar } from './components/WindowControls';
export { usePreviewControls } from './stores/previewControls';
export { useDesktopStore, nextDesktopName, DESKTOP_STORAGE_KEY, type Desktop } from './stores/desktopStore';
export { DesktopRows, useDesktopsOffered } from './components/DesktopChoices';
export { copyLinksText } from './logic/selection';
