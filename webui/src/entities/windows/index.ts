// The floating windows' state, shared by the layer that draws them and every screen that opens,
// reserves or looks at one: the window list, their geometry and grid, the previews, the holds
// and the desktops, kept per tab.
export {
  useChatWindowStore,
  setWindowPageSwitch,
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
export { holdTodoWindow, releaseTodoWindow, isWindowHeld, useWindowHoldStore } from './stores/holdStore';
export { usePreviewControls } from './stores/previewControls';
export { useDesktopStore, nextDesktopName, DESKTOP_STORAGE_KEY, type Desktop } from './stores/desktopStore';
export { useWindowReserve, type ReserveKind } from './reserves';
