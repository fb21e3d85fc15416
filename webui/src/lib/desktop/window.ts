// The current window's chrome operations (the window plugin of the desktop application).
import { currentWindowLabel, invoke } from './ipc';
import { nativeIpc, type ResizeDirection } from './native-contract';

const label = () => ({ label: currentWindowLabel() });

export const windowControls = {
  minimize: () => invoke<null>('plugin:window|minimize', label()),
  toggleMaximize: () => invoke<null>('plugin:window|toggle_maximize', label()),
  close: () => invoke<null>('plugin:window|close', label()),
  startDragging: () => invoke<null>('plugin:window|start_dragging', label()),
  startResizeDragging: (value: ResizeDirection) => invoke<null>('plugin:window|start_resize_dragging', { ...label(), value }),
  isMaximized: async () => Boolean(await invoke<boolean>('plugin:window|is_maximized', label())),
};

export function isMacOs(): boolean {
  return nativeIpc()?.os.platform === 'macos';
}
