// Each group card as the board shows it (its visible rows, what is hidden, the search's hits on
// its rows) with its weight for the packing. An unchanged group keeps its item, so its card's view
// is not drawn again.
import { useMemo, useRef } from 'react';
import { visibleRows, type GroupCard } from '../logic/groups';
import { sameItems } from '../../../lib/api/pageBuckets';
import { groupWeight } from '../logic/weights';
import type { GroupItem } from './types';

export interface GroupEntry {
  item: GroupItem;
  weight: number;
}

export function useGroupItems(opts: {
  cards: readonly GroupCard[];
  expanded: ReadonlySet<string>;
  ranOnce: ReadonlySet<string>;
  snippets: ReadonlyMap<string, string[]>;
  searching: boolean;
}): GroupEntry[] {
  const { cards, expanded, ranOnce, snippets, searching } = opts;
  const shared = useRef<{ ranOnce: ReadonlySet<string> | null; groups: Map<string, GroupEntry> }>({ ranOnce: null, groups: new Map() });
  return useMemo(() => {
    const prev = shared.current;
    const groups = new Map<string, GroupEntry>();
    const entries = cards.map((card) => {
      const open = searching || expanded.has(card.slug);
      const old = prev.groups.get(card.slug);
      if (old && !searching && old.item.group.card === card && old.item.group.expanded === open && !old.item.group.hitRows.size && prev.ranOnce === ranOnce) {
        groups.set(card.slug, old);
        return old;
      }
      const { rows, hidden } = visibleRows(card.todos, ranOnce, open);
      const hitRows = new Map(rows.filter((t) => snippets.has(t.id)).map((t) => [t.id, snippets.get(t.id)!]));
      const hitCount = [...hitRows.values()].reduce((n, l) => n + l.length, 0);
      const canCollapse = !searching && expanded.has(card.slug) && visibleRows(card.todos, ranOnce, false).hidden > 0;
      const was = old?.item.group;
      const same = was && was.card === card && was.hidden === hidden && was.expanded === open && was.canCollapse === canCollapse && !hitRows.size && !was.hitRows.size && sameItems(was.rows, rows);
      const entry: GroupEntry =
        same && old
          ? old
          : {
              item: { kind: 'group', key: `group:${card.slug}`, group: { card, rows, hidden, expanded: open, canCollapse, hitRows } },
              weight: groupWeight({ surfaces: card.surfaces.length, hitRows: hitCount, rowsHidden: hidden > 0, shown: rows }),
            };
      groups.set(card.slug, entry);
      return entry;
    });
    shared.current = { ranOnce, groups };
    return entries;
  }, [cards, expanded, ranOnce, snippets, searching]);
}
