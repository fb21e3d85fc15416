// Whether files are being dragged over the page: set when such a drag enters, cleared when it
// leaves the window, on any drop or drag end, and when the page is hidden. The document's
// listeners are installed once, whatever the number of composers.
import { useEffect } from 'react';
import { create } from 'zustand';

export const usePageDragStore = create<{ dragging: boolean }>()(() => ({ dragging: false }));

const carriesFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes('Files');
const set = (dragging: boolean) => usePageDragStore.getState().dragging !== dragging && usePageDragStore.setState({ dragging });

let users = 0;
const onEnter = (e: DragEvent) => carriesFiles(e) && set(true);
const onLeave = (e: DragEvent) => !e.relatedTarget && set(false);
const onEnd = () => set(false);
const onVisibility = () => document.hidden && set(false);

export function usePageDrag(): boolean {
  useEffect(() => {
    if (users++ === 0) {
      document.addEventListener('dragenter', onEnter);
      document.addEventListener('dragleave', onLeave);
      document.addEventListener('drop', onEnd, true);
      document.addEventListener('dragend', onEnd);
      document.addEventListener('visibilitychange', onVisibility);
    }
    return () => {
      if (--users === 0) {
        document.removeEventListener('dragenter', onEnter);
        document.removeEventListener('dragleave', onLeave);
        document.removeEventListener('drop', onEnd, true);
        document.removeEventListener('dragend', onEnd);
        document.removeEventListener('visibilitychange', onVisibility);
        set(false);
      }
    };
  }, []);
  return usePageDragStore((s) => s.dragging);
}
