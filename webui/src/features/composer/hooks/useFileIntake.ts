// A composer's attachments and the ways files come in by hand: the picker and the paste. Every
// way in checks the limits first, from sizes alone, then uploads; a refusal is the composer's
// error.
import { useCallback, useEffect, type ClipboardEvent } from 'react';
import { isDesktop } from '../../../lib/desktop/setting';
import { holdComposer, useAttachmentStore, useAttachments, useUploading, attachmentsOf } from '../stores/attachmentStore';
import { attachFiles, pendingFiles } from '../utils/attachFiles';
import { uploadAttachment } from '../api/upload';
import { additionError } from '../utils/limits';
import { clipboardImages, isShiftHeld, pasteAction, pastedImageFile, pastedTextFile, trackShift } from '../utils/paste';
import { clipboardImagePng } from '../utils/nativeClipboard';

// Why files of these sizes do not fit the composer's list; null when they do.
export const refusalFor = (key: string, sizes: number[]): string | null => additionError(attachmentsOf(key).length + pendingFiles(key), sizes);

export function useFileIntake(key: string, keeps: boolean, todoId: string | null, setError: (message: string | null) => void) {
  const attachments = useAttachments(key);
  const uploading = useUploading(key);
  // The list belongs to this composer while it is shown; leaving drops it and any upload still
  // on its way. A composer of the same key mounted in the same turn (the page switching between
  // its wide and narrow layouts) keeps it.
  useEffect(() => holdComposer(key, keeps), [key, keeps]);
  useEffect(trackShift, []);

  const addFiles = useCallback(
    (files: File[]) => {
      if (files.length === 0) return;
      const refused = refusalFor(key, files.map((f) => f.size));
      if (refused) {
        setError(refused);
        return;
      }
      setError(null);
      void attachFiles(files, key, uploadAttachment, todoId);
    },
    [key, todoId, setError],
  );

  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    const pasted = e.clipboardData?.getData('text/plain') ?? '';
    const action = pasteAction({ text: pasted, shift: isShiftHeld(), imageFiles: clipboardImages(e.clipboardData), desktop: isDesktop() });
    if (action.kind === 'textFile') {
      e.preventDefault();
      addFiles([pastedTextFile(action.text)]);
    } else if (action.kind === 'image') {
      // Text that came with the image is pasted as usual.
      if (!action.keepText) e.preventDefault();
      addFiles([pastedImageFile(action.file, action.file.type || 'image/png')]);
    } else if (action.kind === 'askClipboard') {
      void clipboardImagePng()
        .then((png) => addFiles([pastedImageFile(png, 'image/png')]))
        .catch(() => undefined);
    }
  };

  const remove = (id: string) => useAttachmentStore.getState().remove(key, id);
  return { attachments, uploading, addFiles, onPaste, remove };
}
