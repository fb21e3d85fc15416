// The room the windows leave free: the board's header at the top and the composer at the
// bottom. The element that takes the room reports it through a ref; the reserve follows its
// size and the window's, and goes back to none when the element goes.
import { useCallback, useRef } from 'react';
import { useWindowLayoutStore } from './stores/windowLayoutStore';

export type ReserveKind = 'header' | 'composer';

function measure(kind: ReserveKind, el: HTMLElement): number {
  const r = el.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) return 0;
  if (kind === 'header') return Math.max(0, Math.round(r.bottom - useWindowLayoutStore.getState().safeTop));
  return Math.max(0, Math.round(window.innerHeight - r.top));
}

function apply(kind: ReserveKind, px: number): void {
  const s = useWindowLayoutStore.getState();
  if (kind === 'header') s.setHeaderReserve(px);
  else s.setComposerReserve(px);
}

export function useWindowReserve(kind: ReserveKind): (el: HTMLElement | null) => void {
  const stop = useRef<(() => void) | null>(null);
  return useCallback(
    (el: HTMLElement | null) => {
      stop.current?.();
      stop.current = null;
      if (!el) return;
      const update = () => apply(kind, measure(kind, el));
      update();
      const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
      ro?.observe(el);
      window.addEventListener('resize', update);
      stop.current = () => {
        ro?.disconnect();
        window.removeEventListener('resize', update);
        apply(kind, 0);
      };
    },
    [kind],
  );
}
