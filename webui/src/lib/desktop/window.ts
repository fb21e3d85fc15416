// The current window's chrome operations (the window plugin of the desktop application).
import { currentWindowLabel, invoke } from './ipc';
import { nativeIpc, type NativeResizeDirection } from './native-contract';

const label = () => ({ label: currentWindowLabel() });

export const windowControls = {
  minimize: () => invoke('plugin:window|minimize', label()),
  toggleMaximize: () => invoke('plugin:window|toggle_maximize', label()),
  close: () => invoke('plugin:window|close', label()),
  startDragging: () => invoke('plugin:window|start_dragging', label()),
  startResizeDragging: (value: NativeResizeDirection) => invoke('plugin:window|start_resize_dragging', { ...label(), value }),
  isMaximized: async () => Boolean(await invoke('plugin:window|is_maximized', label())),
};

export function isMacOs(): boolean {
  return nativeIpc()?.os.platform === 'macos';
}
