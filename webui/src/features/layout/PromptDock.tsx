// The composer's place at the bottom of the board. Its height plus 24 px is published to the
// page as "--board-dock-clearance", so the board keeps its last row clear of it.
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { dockClearance, placeDock, type DockPlacement } from './dockPlacement';
import { useWindowReserve } from '../windows';

export function PromptDock({ children, inReservedCell = false }: { children?: ReactNode; inReservedCell?: boolean }) {
  const dock = useRef<HTMLDivElement>(null);
  const reserve = useWindowReserve('composer');
  const [place, setPlace] = useState<DockPlacement | null>(null);
  useLayoutEffect(() => {
    const el = dock.current;
    const board = el?.parentElement;
    if (!el || !board) return;
    const update = () => {
      setPlace(placeDock(board.clientWidth, inReservedCell));
      document.documentElement.style.setProperty('--board-dock-clearance', `${dockClearance(el.offsetHeight)}px`);
    };
    update();
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    ro?.observe(board);
    ro?.observe(el);
    window.addEventListener('resize', update);
    return () => {
      ro?.disconnect();
      window.removeEventListener('resize', update);
      document.documentElement.style.removeProperty('--board-dock-clearance');
    };
  }, [inReservedCell, children]);
  if (!children) return null;
  return (
    <div
      ref={(el) => {
        dock.current = el;
        reserve(el);
      }}
      className="prompt-dock"
      data-pill={place?.pill || undefined}
      style={place ? { width: place.width, bottom: place.bottom } : undefined}
      onKeyDown={(e) => {
        if (e.key === 'Escape') setPlace((p) => p && { ...p, pill: true, width: 176 });
      }}
    >
      {children}
    </div>
  );
}
