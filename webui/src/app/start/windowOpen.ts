// window.open in the desktop shell: the main view never opens a second window. Web, mail and
// telephone addresses go to the system's handler; anything else is refused.
import { openExternalUrlOrThrow } from '../../lib/desktop/links';
import { isDesktop } from '../../lib/desktop/setting';
import { settings } from '../../lib/api/settings';
import { errorText } from '../../lib/errors';
import { showError } from '../../components/ui/toastStore';

export const WINDOW_OPEN_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

export function desktopWindowOpen(url?: string | URL): null {
  const text = url === undefined ? '' : String(url);
  if (text === '' || text === 'about:blank') return null;
  let resolved: URL | null = null;
  try {
    resolved = new URL(text, settings().FRONTEND_URL);
  } catch {
    resolved = null;
  }
  if (!resolved || !WINDOW_OPEN_SCHEMES.has(resolved.protocol)) {
    console.warn('[window.open] refused non-web URL in desktop app:', text);
    return null;
  }
  openExternalUrlOrThrow(resolved.href).catch((e: unknown) => showError('Could not open link', errorText(e)));
  return null;
}

export function installWindowOpen(): void {
  if (isDesktop()) window.open = desktopWindowOpen as typeof window.open;
}
