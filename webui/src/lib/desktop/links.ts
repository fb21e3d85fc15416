// Addresses for the system's own handler (the web browser, the mail program): in the desktop
// application the native side opens them; in a browser a new tab does.
import { invoke, invokeOrNull } from './ipc';
import { isDesktop } from './setting';

// A refusal of the native side is logged and goes no further; never a tab on the desktop.
export async function openExternalUrl(url: string): Promise<void> {
  if (isDesktop()) await invokeOrNull('open_external_url', { url });
  else window.open(url, '_blank', 'noopener,noreferrer');
}

// For callers that show their own error: the native side's refusal reaches them, and outside
// the desktop application it rejects.
export async function openExternalUrlOrThrow(url: string): Promise<void> {
  await invoke('open_external_url', { url });
}
