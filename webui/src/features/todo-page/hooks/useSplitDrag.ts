// The wide layout's split between the chat and the side panel, in percent of the page's width,
// moved by dragging the handle between them. The chat keeps a minimum share.
import { useState, type PointerEvent as ReactPointerEvent } from 'react';

const MIN_CHAT = 30;

export function useSplitDrag(root: HTMLElement | null) {
  const [split, setSplit] = useState(50);
  const dragHandle = (e: ReactPointerEvent<HTMLDivElement>) => {
    const box = root?.querySelector('.todo-split')?.getBoundingClientRect();
    if (!box) return;
    e.currentTarget.setPointerCapture(e.pointerId);
    const move = (ev: PointerEvent) => setSplit(Math.min(100 - 10, Math.max(MIN_CHAT, ((ev.clientX - box.left) / box.width) * 100)));
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  return { split, dragHandle };
}
