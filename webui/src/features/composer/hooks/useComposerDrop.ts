// Drops onto a composer: files from the page or from the operating system join its attachments,
// dropped text goes in at the caret. While something is dragged over it, it shows itself as the
// target; while the page drags a file anywhere, it shows that it takes one.
import { useEffect, useRef, useState, type DragEvent, type Dispatch, type RefObject, type SetStateAction } from 'react';
import { createLogger } from '../../../lib/logger';
import { isDesktop } from '../../../lib/desktop/setting';
import { attachDrop } from '../utils/attachDrop';
import { droppedFiles, onNativeDrop, readDroppedFile } from '../utils/nativeDrop';
import { usePageDrag } from './usePageDrag';
import { refusalFor } from './useFileIntake';

const log = createLogger('composer');

export interface ComposerDropDeps {
  key: string;
  text: string;
  setText: Dispatch<SetStateAction<string>>;
  field: RefObject<HTMLTextAreaElement | null>;
  addFiles(files: File[]): void;
  setError(message: string | null): void;
}

export function useComposerDrop({ key, text, setText, field, addFiles, setError }: ComposerDropDeps) {
  const outer = useRef<HTMLDivElement>(null);
  const [dragTarget, setDragTarget] = useState(false);
  const pageDrag = usePageDrag();
  const desktop = isDesktop();

  // The operating system's drop names paths; their sizes are checked before any is read.
  useEffect(
    () =>
      onNativeDrop(async ({ paths, target }) => {
        if (target !== outer.current) return;
        try {
          const found = await droppedFiles(paths);
          if (found.length === 0) return;
          const refused = refusalFor(key, found.map((f) => f.size));
          if (refused) {
            setError(refused);
            return;
          }
          addFiles(await Promise.all(found.map((f) => readDroppedFile(f.path))));
        } catch (e) {
          log.error('Dropped files could not be read:', e);
        }
      }, desktop),
    [key, addFiles, desktop, setError],
  );

  const onDrop = (e: DragEvent<HTMLDivElement>) => {
    e.preventDefault();
    setDragTarget(false);
    if (attachDrop(e.dataTransfer, addFiles)) return;
    const dropped = e.dataTransfer.getData('text/plain');
    const el = field.current;
    if (!dropped || !el) return;
    const start = el.selectionStart ?? text.length;
    const end = el.selectionEnd ?? start;
    setText(text.slice(0, start) + dropped + text.slice(end));
    requestAnimationFrame(() => el.setSelectionRange(start + dropped.length, start + dropped.length));
  };
  const onDragOver = (e: DragEvent<HTMLDivElement>) => {
    e.preventDefault();
    if (!dragTarget) setDragTarget(true);
  };
  const onDragLeave = (e: DragEvent<HTMLDivElement>) => {
    if (!outer.current?.contains(e.relatedTarget as Node | null)) setDragTarget(false);
  };

  return { outer, dragTarget, pageDrag, handlers: { onDragOver, onDragLeave, onDrop } };
}
