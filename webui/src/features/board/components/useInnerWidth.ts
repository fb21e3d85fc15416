// The width the board's cards have, followed as the board resizes.
import { useLayoutEffect, useRef, useState } from 'react';

export function useInnerWidth() {
  const ref = useRef<HTMLElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    // The width the cards have: room kept beside floating windows is padding.
    const measure = () => {
      const style = getComputedStyle(el);
      setWidth(el.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0));
    };
    measure();
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    ro?.observe(el);
    return () => ro?.disconnect();
  }, []);
  return { ref, width };
}
