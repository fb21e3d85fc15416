// The width of the chat's list, followed as it changes (0 before it is measured).
import { useLayoutEffect, useState, type RefObject } from 'react';

export function useListWidth(listRef: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = listRef.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(() => setWidth(el.clientWidth));
    ro.observe(el);
    return () => ro.disconnect();
  }, [listRef]);
  return width;
}
