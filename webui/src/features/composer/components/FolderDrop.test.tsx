// A drop on the composer that carries folders: where the page can hold folder handles they go to
// this browser's folders and the files beside them are attached; elsewhere the folders are left
// out. A folder is never uploaded as a file.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { renderWithProviders } from '../../../testing/render';
import { useToastStore } from '../../../components/ui/toast';
import { addBrowserFolders, useBrowserFolders } from '../../../entities/folders';
import { useAttachmentStore } from '../stores/attachmentStore';
import type { UploadFn } from '../utils/attachFiles';

const uploads: string[] = [];
vi.mock('../api/upload', () => ({
  uploadAttachment: (async (rec) => {
    const n = uploads.push(rec.originalName);
    return { attachmentId: `att-${n}`, uri: `quellmoth:attachment/${n}` };
  }) satisfies UploadFn,
}));
const { Composer } = await import('./Composer');

// A directory handle; two handles of one folder are the same entry.
const folderHandle = (name: string) => ({ kind: 'directory', name, isSameEntry: async (o: { name: string }) => o.name === name });

// What the browser hands over for a drop of these entries: files (a folder shows as an empty
// file) and items with their entries and handles.
function dropOf(entries: { name: string; folder?: boolean }[]) {
  const files = entries.map((e) => new File(e.folder ? [] : ['data'], e.name, { type: e.folder ? '' : 'application/pdf' }));
  const items = entries.map((e, n) => ({
    kind: 'file',
    webkitGetAsEntry: () => ({ name: e.name, isDirectory: !!e.folder }),
    getAsFileSystemHandle: async () => (e.folder ? folderHandle(e.name) : { kind: 'file', name: e.name, getFile: async () => files[n] }),
  }));
  return { files, items, getData: () => '', types: ['Files'] };
}

function drop(entries: { name: string; folder?: boolean }[]) {
  fireEvent.drop(document.getElementById('message-input')!, { dataTransfer: dropOf(entries) });
}

beforeEach(() => {
  uploads.length = 0;
  useAttachmentStore.setState({ lists: {}, uploading: {}, disposed: new Set() });
  useBrowserFolders.setState({ folders: [] });
  useToastStore.setState({ notices: [] });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('folders dropped on the composer', () => {
  it('go to this browser’s folders while the file beside them is attached', async () => {
    vi.stubGlobal('DataTransferItem', class { getAsFileSystemHandle() {} });
    renderWithProviders(<Composer variant="cta" projectId="p1" />);
    drop([{ name: 'launch-assets', folder: true }, { name: 'brief.pdf' }]);
    await screen.findByRole('button', { name: 'Remove brief.pdf' });
    await waitFor(() => expect(useBrowserFolders.getState().folders.map((f) => f.name)).toEqual(['launch-assets']));
    expect(uploads).toEqual(['brief.pdf']);
    expect(useToastStore.getState().notices.map((n) => n.title)).toEqual(['Folder added']);
  });

  it('without folder handles a folder is left out: only the file is attached', async () => {
    vi.stubGlobal('DataTransferItem', class {});
    renderWithProviders(<Composer variant="cta" projectId="p1" />);
    drop([{ name: 'launch-assets', folder: true }, { name: 'brief.pdf' }]);
    await screen.findByRole('button', { name: 'Remove brief.pdf' });
    expect(uploads).toEqual(['brief.pdf']);
    expect(useBrowserFolders.getState().folders).toEqual([]);
  });

  it('the same folder handed over twice is kept once', async () => {
    const first = await addBrowserFolders([folderHandle('launch-assets') as unknown as FileSystemDirectoryHandle]);
    const again = await addBrowserFolders([folderHandle('launch-assets') as unknown as FileSystemDirectoryHandle, folderHandle('press') as unknown as FileSystemDirectoryHandle]);
    expect([first.length, again.map((f) => f.name)]).toEqual([1, ['press']]);
    expect(useBrowserFolders.getState().folders.map((f) => f.name)).toEqual(['launch-assets', 'press']);
  });
});
