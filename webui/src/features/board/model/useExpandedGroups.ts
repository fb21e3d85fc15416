// The groups whose every row the user asked to see ("{n} more").
import { useCallback, useState } from 'react';

export function useExpandedGroups() {
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const toggle = useCallback(
    (slug: string) =>
      setExpanded((s) => {
        const next = new Set(s);
        if (next.has(slug)) next.delete(slug);
        else next.add(slug);
        return next;
      }),
    [],
  );
  return { expanded, toggle };
}
