// A drop taken apart while its data can still be read (only during the drop event): the files
// to attach and, where the page can obtain folder handles, the folders. A folder is never
// attached as if it were a file.
type HandleItem = DataTransferItem & { getAsFileSystemHandle?: () => Promise<FileSystemHandle | null> };

export interface SplitDrop {
  files: File[];
  // Null when the drop holds no folder or the page cannot obtain folder handles.
  folders: Promise<FileSystemDirectoryHandle[]> | null;
}

export const canHoldFolders = () => typeof DataTransferItem !== 'undefined' && 'getAsFileSystemHandle' in DataTransferItem.prototype;

export function splitDrop(data: DataTransfer): SplitDrop {
  const files = Array.from(data.files ?? []);
  const items = Array.from(data.items ?? []).filter((i) => i.kind === 'file') as HandleItem[];
  // Items and files come in the same order; an item's entry tells a folder from a file at once.
  const entries = items.map((i) => i.webkitGetAsEntry?.() ?? null);
  const isFolder = entries.map((e) => e?.isDirectory === true);
  if (!isFolder.some(Boolean)) return { files, folders: null };
  const folderNames = new Set(entries.filter((e) => e?.isDirectory).map((e) => e!.name));
  const kept = items.length === files.length ? files.filter((_, n) => !isFolder[n]) : files.filter((f) => !folderNames.has(f.name));
  if (!canHoldFolders()) return { files: kept, folders: null };
  const handles = items.filter((_, n) => isFolder[n]).map((i) => i.getAsFileSystemHandle!());
  const folders = Promise.all(handles).then((hs) => hs.filter((h): h is FileSystemDirectoryHandle => h?.kind === 'directory'));
  return { files: kept, folders };
}
