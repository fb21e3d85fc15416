// What a drop on the composer carries besides text: its files are attached, its folders go to this
// browser's folders (where the page can hold them), never attached.
import { createLogger } from '../../../lib/logger';
import { addBrowserFolders, splitDrop } from '../../../entities/folders';
import { announceFolders } from './announceFolders';

const log = createLogger('composer');

// True when the drop carried files or folders: its text, if any, is then not typed in.
export function attachDrop(data: DataTransfer, attach: (files: File[]) => void): boolean {
  const { files, folders } = splitDrop(data);
  if (folders) void folders.then(addBrowserFolders).then(announceFolders, (err) => log.error('Dropped folders could not be kept:', err));
  if (files.length > 0) {
    attach(files);
    return true;
  }
  return !!folders || data.files.length > 0;
}
