// The composer's place at the bottom of the board, in the stretch the preview windows leave it.
// Its height plus 24 px is published to the page as "--board-dock-clearance" and its distance
// from the board's bottom as "--board-dock-bottom", so the board keeps its last row clear of it.
import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { dockClearance, placeDockBetween, type DockPlacement, type Span } from './dockPlacement';
import { useWindowReserve, useChatWindowStore, usePreviewControls, useWindowLayoutStore } from '../../entities/windows';
import { onCorvanePanelShown } from '../corvane';

// The shown preview windows, and the assistant's open panel, that reach down into the dock's
// row (the line of its bottom edge), in the board's coordinates: the dock keeps out of their way
// so none covers its Send.
function windowsInRow(board: HTMLElement, bottom: number): Span[] {
  const b = board.getBoundingClientRect();
  const row = b.bottom - bottom - 1;
  const out: Span[] = [];
  for (const el of document.querySelectorAll<HTMLElement>('.floating-window, .corvane-panel')) {
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.top > row || r.bottom < row) continue;
    out.push({ left: r.left - b.left, right: r.right - b.left });
  }
  return out;
}

export function PromptDock({ children, inReservedCell = false }: { children?: ReactNode; inReservedCell?: boolean }) {
  const dock = useRef<HTMLDivElement>(null);
  const reserve = useWindowReserve('composer');
  // One callback for the dock's life: a new one on each render would make the page take the
  // reserve back and measure it again (a forced layout of the whole page) on every render of
  // the board, a status change's included.
  const attach = useCallback(
    (el: HTMLDivElement | null) => {
      dock.current = el;
      reserve(el);
    },
    [reserve],
  );
  const [place, setPlace] = useState<DockPlacement | null>(null);
  // The dock is placed again when it appears or goes, not when its content is a new element:
  // its size changes reach the observer below.
  const shown = Boolean(children);
  useLayoutEffect(() => {
    const el = dock.current;
    const board = el?.parentElement;
    if (!el || !board) return;
    const update = () => {
      const probe = placeDockBetween(board.clientWidth, [], inReservedCell);
      const next = placeDockBetween(board.clientWidth, windowsInRow(board, probe.bottom), inReservedCell);
      setPlace((p) => (p && p.width === next.width && p.pill === next.pill && p.bottom === next.bottom && p.centre === next.centre ? p : next));
      const root = document.documentElement.style;
      root.setProperty('--board-dock-clearance', `${dockClearance(el.offsetHeight)}px`);
      root.setProperty('--board-dock-bottom', `${next.bottom}px`);
      // Beside windows the corner is theirs: the assistant's launcher moves into the dock's top
      // strip, which the windows keep clear of as they do of the dock.
      if (next.centre === undefined) {
        root.removeProperty('--corvane-launch-bottom');
        root.removeProperty('--corvane-launch-right');
      } else {
        const b = board.getBoundingClientRect();
        const top = b.bottom - next.bottom - el.offsetHeight;
        root.setProperty('--corvane-launch-bottom', `calc(${Math.round(window.innerHeight - top)}px - var(--row-height))`);
        root.setProperty('--corvane-launch-right', `${Math.round(window.innerWidth - (b.left + next.centre + next.width / 2))}px`);
      }
    };
    update();
    // The windows are drawn after their stores change: the dock is placed again on the next frame.
    let frame = 0;
    const later = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(update);
    };
    const unsubscribe = [useWindowLayoutStore.subscribe(later), useChatWindowStore.subscribe(later), usePreviewControls.subscribe(later), onCorvanePanelShown(later)];
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    ro?.observe(board);
    ro?.observe(el);
    window.addEventListener('resize', update);
    return () => {
      cancelAnimationFrame(frame);
      for (const stop of unsubscribe) stop();
      ro?.disconnect();
      window.removeEventListener('resize', update);
      for (const name of ['--board-dock-clearance', '--board-dock-bottom', '--corvane-launch-bottom', '--corvane-launch-right']) document.documentElement.style.removeProperty(name);
    };
  }, [inReservedCell, shown]);
  if (!shown) return null;
  return (
    <div
      ref={attach}
      className="prompt-dock"
      data-pill={place?.pill || undefined}
      data-beside-windows={place?.centre === undefined ? undefined : true}
      style={place ? { width: place.width, bottom: place.bottom, left: place.centre } : undefined}
      onKeyDown={(e) => {
        if (e.key === 'Escape') setPlace((p) => p && { ...p, pill: true, width: 176 });
      }}
    >
      {children}
    </div>
  );
}
