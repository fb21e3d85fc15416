// The current window's chrome operations (the window plugin of the desktop application), and
// its title, which a browser tab has too.
import { createLogger } from '../logger';
import { currentWindowLabel, invoke, nativeOs, type NativeResizeDirection } from './ipc';
import { isDesktop } from './setting';

const log = createLogger('desktop');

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
  return nativeOs()?.platform === 'macos';
}

// On the desktop a refusal of the native side is logged and reaches the caller.
export async function setWindowTitle(title: string): Promise<void> {
  if (!isDesktop()) {
    document.title = title;
    return;
  }
  try {
    await invoke('plugin:window|set_title', { ...label(), value: title });
  } catch (e) {
    log.error('Failed to set window title:', e);
    throw e;
  }
}
