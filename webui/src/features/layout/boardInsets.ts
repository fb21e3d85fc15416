// The board's room beside the floating windows: a window standing at the board's left or right
// edge (the first windows tile into the outer columns) keeps the board's cards out from under
// it, so the rows that open more windows stay in reach. When the windows leave the board too
// little room, it keeps its width and the windows float over it (Peek shows it then).
import { useLayoutEffect, type RefObject } from 'react';
import { useChatWindowStore, usePreviewControls, useWindowLayoutStore } from '../../entities/windows';
import type { Span } from './dockPlacement';

export const MIN_BOARD_WIDTH = 360;
export const BOARD_WINDOW_GAP = 12;
// How close to the board's edge a window starts (or ends) to count as standing at that edge.
const EDGE_SLACK = 48;

export interface Insets {
  left: number;
  right: number;
}

export function boardInsets(board: Span, windows: readonly Span[]): Insets {
  let left = 0;
  let right = 0;
  for (const w of windows) {
    if (w.right <= board.left || w.left >= board.right) continue;
    if (w.left <= board.left + EDGE_SLACK) left = Math.max(left, w.right + BOARD_WINDOW_GAP - board.left);
    else if (w.right >= board.right - EDGE_SLACK) right = Math.max(right, board.right - w.left + BOARD_WINDOW_GAP);
  }
  if (board.right - board.left - left - right < MIN_BOARD_WIDTH) return { left: 0, right: 0 };
  return { left: Math.round(left), right: Math.round(right) };
}

// Keeps the padding of `selector` inside `root` at the insets, on every change of the windows
// and of the window's size.
export function useBoardInsets(root: RefObject<HTMLElement | null>, selector: string): void {
  useLayoutEffect(() => {
    let frame = 0;
    const apply = () => {
      const el = root.current?.querySelector<HTMLElement>(selector);
      if (!el) return;
      el.style.paddingLeft = '';
      el.style.paddingRight = '';
      const r = el.getBoundingClientRect();
      const spans: Span[] = [];
      for (const w of document.querySelectorAll<HTMLElement>('.floating-window')) {
        const b = w.getBoundingClientRect();
        if (b.width > 0 && b.height > 0 && b.bottom > r.top && b.top < r.bottom) spans.push({ left: b.left, right: b.right });
      }
      const insets = boardInsets({ left: r.left, right: r.right }, spans);
      if (insets.left) el.style.paddingLeft = `${insets.left}px`;
      if (insets.right) el.style.paddingRight = `${insets.right}px`;
    };
    const later = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(apply);
    };
    later();
    const stops = [useWindowLayoutStore.subscribe(later), useChatWindowStore.subscribe(later), usePreviewControls.subscribe(later)];
    window.addEventListener('resize', later);
    // The board's view is drawn once its module has loaded, after the page.
    const mo = root.current && typeof MutationObserver !== 'undefined' ? new MutationObserver(later) : null;
    if (mo && root.current) mo.observe(root.current, { childList: true });
    return () => {
      mo?.disconnect();
      cancelAnimationFrame(frame);
      for (const stop of stops) stop();
      window.removeEventListener('resize', later);
    };
  }, [root, selector]);
}
