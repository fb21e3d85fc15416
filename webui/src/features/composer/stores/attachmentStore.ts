// The attachment lists of every composer, one shared store keyed by composer key: the uploaded
// attachments (unique by id, in order of arrival), the uploads in progress, and the keys of
// composers that were disposed (their uploads' results are dropped).
import { create } from 'zustand';
import type { Attachment } from '../types';

interface AttachmentState {
  lists: Record<string, Attachment[]>;
  uploading: Record<string, number>;
  disposed: Set<string>;
  add(key: string, a: Attachment): void;
  remove(key: string, id: string): void;
  clear(key: string): void;
  dispose(key: string): void;
  revive(key: string): void;
  increment(key: string): void;
  decrement(key: string): void;
}

const EMPTY: Attachment[] = [];

export const useAttachmentStore = create<AttachmentState>()((set) => ({
  lists: {},
  uploading: {},
  disposed: new Set(),
  add: (key, a) =>
    set((s) => {
      const list = s.lists[key] ?? EMPTY;
      if (list.some((x) => x.id === a.id)) return s;
      return { lists: { ...s.lists, [key]: [...list, a] } };
    }),
  remove: (key, id) =>
    set((s) => {
      const list = s.lists[key];
      if (!list?.some((x) => x.id === id)) return s;
      return { lists: { ...s.lists, [key]: list.filter((x) => x.id !== id) } };
    }),
  clear: (key) =>
    set((s) => {
      if (!s.lists[key]) return s;
      const { [key]: _gone, ...lists } = s.lists;
      return { lists };
    }),
  dispose: (key) =>
    set((s) => {
      const { [key]: _l, ...lists } = s.lists;
      const { [key]: _u, ...uploading } = s.uploading;
      return { lists, uploading, disposed: new Set(s.disposed).add(key) };
    }),
  // A composer shown again for a key takes finished uploads once more.
  revive: (key) =>
    set((s) => {
      if (!s.disposed.has(key)) return s;
      const disposed = new Set(s.disposed);
      disposed.delete(key);
      return { disposed };
    }),
  increment: (key) => set((s) => ({ uploading: { ...s.uploading, [key]: (s.uploading[key] ?? 0) + 1 } })),
  decrement: (key) =>
    set((s) => {
      const n = (s.uploading[key] ?? 0) - 1;
      if (n > 0) return { uploading: { ...s.uploading, [key]: n } };
      if (!(key in s.uploading)) return s;
      const { [key]: _u, ...uploading } = s.uploading;
      return { uploading };
    }),
}));

export const attachmentsOf = (key: string): Attachment[] => useAttachmentStore.getState().lists[key] ?? EMPTY;
export const uploadsInProgress = (key: string): number => useAttachmentStore.getState().uploading[key] ?? 0;
export const useAttachments = (key: string) => useAttachmentStore((s) => s.lists[key] ?? EMPTY);
export const useUploading = (key: string) => useAttachmentStore((s) => (s.uploading[key] ?? 0) > 0);

// Composers shown per key. The last one to go disposes the key's list once the current turn is
// over, unless another composer of that key has come meanwhile. A composer that keeps its draft
// (`keep`) keeps its list too, uploads still on their way included: the board's composer holds
// the same text and files after the user has looked into a todo and come back.
const holders = new Map<string, number>();
export function holdComposer(key: string, keep = false): () => void {
  holders.set(key, (holders.get(key) ?? 0) + 1);
  useAttachmentStore.getState().revive(key);
  return () => {
    holders.set(key, (holders.get(key) ?? 1) - 1);
    if (keep) return;
    setTimeout(() => {
      if ((holders.get(key) ?? 0) > 0) return;
      holders.delete(key);
      useAttachmentStore.getState().dispose(key);
    }, 0);
  };
}
