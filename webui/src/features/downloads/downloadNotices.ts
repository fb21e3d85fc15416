// Notices for the downloads of the todo browser's native panes: a finished one offers to show the
// file in its folder, a failed one names the address.
import { invoke } from '../../lib/desktop/ipc';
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

// For as long as the desktop services run: every pane's downloads, whichever todo it belongs to.
export function watchPaneDownloads(): () => void {
  return addDownloadListener((d) => showDownloadNotice(d));
}
