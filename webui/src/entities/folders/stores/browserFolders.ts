// The folders the page holds by their handles, for the life of the page. The same folder dropped
// twice is kept once.
import { create } from 'zustand';

export interface BrowserFolder {
  id: string;
  name: string;
  handle: FileSystemDirectoryHandle;
}

interface FolderState {
  folders: BrowserFolder[];
}

export const useBrowserFolders = create<FolderState>()(() => ({ folders: [] }));

async function isKnown(handle: FileSystemDirectoryHandle, folders: readonly BrowserFolder[]): Promise<boolean> {
  for (const f of folders) {
    if (f.name !== handle.name) continue;
    if (await f.handle.isSameEntry(handle).catch(() => false)) return true;
  }
  return false;
}

// The folders newly added (those already held are left out).
export async function addBrowserFolders(handles: readonly FileSystemDirectoryHandle[]): Promise<BrowserFolder[]> {
  const added: BrowserFolder[] = [];
  for (const handle of handles) {
    if (await isKnown(handle, [...useBrowserFolders.getState().folders, ...added])) continue;
    added.push({ id: crypto.randomUUID(), name: handle.name, handle });
  }
  if (added.length > 0) useBrowserFolders.setState((s) => ({ folders: [...s.folders, ...added] }));
  return added;
}

export function removeBrowserFolder(id: string): void {
  useBrowserFolders.setState((s) => ({ folders: s.folders.filter((f) => f.id !== id) }));
}
