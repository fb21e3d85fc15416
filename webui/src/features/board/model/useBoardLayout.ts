// The packing of the board's items into columns for the width the cards have. Each packing
// remembers where the items went, so the next one keeps them in their columns.
import { useEffect, useMemo, useRef } from 'react';
import { planBoard, type BoardLayout, type LayoutItem, type LayoutMemory } from '../logic/columns';

const weighing = (items: readonly LayoutItem[]) => items.map((i) => `${i.key}:${i.weight}`).join('\n');

export function useBoardLayout(opts: { width: number; work: readonly LayoutItem[]; system: readonly LayoutItem[]; shapeTail: string }): BoardLayout {
  const { width, work, system, shapeTail } = opts;
  const memory = useRef<LayoutMemory | null>(null);
  // The items are weighed afresh on every change of the board, and most changes (a drop, a push)
  // keep every weight: the packing, tried for each column count, is worked out again only when a
  // weight, an item or the width changed, and the board keeps the layout it had otherwise.
  const inputs = `${width}\n${shapeTail}\n${weighing(work)}\n\n${weighing(system)}`;
  // eslint-disable-next-line react-hooks/exhaustive-deps -- `inputs` holds every value the packing reads from them
  const layout = useMemo(() => planBoard({ width, work, system, shapeTail, memory: memory.current }), [inputs]);
  useEffect(() => {
    memory.current = layout.memory;
  }, [layout]);
  return layout;
}
