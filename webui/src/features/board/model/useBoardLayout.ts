// The packing of the board's items into columns for the width the cards have. Each packing
// remembers where the items went, so the next one keeps them in their columns.
import { useEffect, useMemo, useRef } from 'react';
import { planBoard, type BoardLayout, type LayoutItem, type LayoutMemory } from '../logic/columns';

export function useBoardLayout(opts: { width: number; work: readonly LayoutItem[]; system: readonly LayoutItem[]; shapeTail: string }): BoardLayout {
  const { width, work, system, shapeTail } = opts;
  const memory = useRef<LayoutMemory | null>(null);
  const layout = useMemo(() => planBoard({ width, work, system, shapeTail, memory: memory.current }), [width, work, system, shapeTail]);
  useEffect(() => {
    memory.current = layout.memory;
  }, [layout]);
  return layout;
}
