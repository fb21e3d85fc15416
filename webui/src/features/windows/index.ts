// Floating windows: the todos (and device connection or stream windows) the user keeps open
// beside the overlay, tiled into a grid or placed freely; the window list, the geometry, the
// opening rule, and the layer that draws them.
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
export { openChatTodoIds, useOpenChatTodoIds } from './openChatTodos';
export { registerWindowContent, type WindowContentProps, type WindowKind } from './content';
export { FloatingWindows } from './components/FloatingWindows';

// The layout's top bar: the windows' view options, the peek and the selection mode.
export { ViewOptions, ParkPreviewsButton, WindowSelectionBar } from './components/WindowControls';
export { DesktopRows, useDesktopsOffered } from './components/DesktopChoices';
export { copyLinksText } from './logic/selection';
