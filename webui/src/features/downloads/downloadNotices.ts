// Notices for downloads: those of the todo browser's native panes and the page's own saves. A
// finished one offers to show the file in its folder, a failed one names the address.
import { invoke, listen } from '../../lib/desktop/ipc';
import { createLogger } from '../../lib/logger';
import { errorText } from '../../lib/errors';
import { showAction, showError } from '../../components/ui/toast';
import { addDownloadListener, type DownloadEvent } from '../browser';

export const fileNameOf = (path: string): string => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);

export const revealInFolder = (path: string): Promise<unknown> => invoke('plugin:opener|reveal_item_in_dir', { paths: [path] });

export function showDownloadNotice(d: DownloadEvent, reveal: (path: string) => Promise<unknown> = revealInFolder): void {
  if (d.state === 'done' && d.path) {
    const path = d.path;
    showAction('Download complete', fileNameOf(path), 'Show in folder', () => {
      reveal(path).catch((e: unknown) => showError('Could not open folder', errorText(e)));
    });
  } else if (d.state === 'failed') {
    showError('Download failed', d.url);
  }
}

const log = createLogger('downloads');

// For as long as the desktop services run: every pane's downloads, whichever todo it belongs to,
// and the files the page saves.
export function watchDownloads(): () => void {
  const stopPanes = addDownloadListener((d) => showDownloadNotice(d));
  let stopPage: (() => void) | null = null;
  let stopped = false;
  listen('webview://download', (e) => showDownloadNotice({ kind: 'download', ...e.payload })).then(
    (fn) => (stopped ? fn() : (stopPage = fn)),
    (e: unknown) => log.warn('could not listen to the page downloads:', errorText(e)),
  );
  return () => {
    stopped = true;
    stopPanes();
    stopPage?.();
  };
}
