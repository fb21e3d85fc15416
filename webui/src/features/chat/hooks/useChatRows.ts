// The rows the shown messages make: the reasoning rule, where compaction dividers stand, the
// groups of tool-only messages, turns and their footers' fork positions, and hand-over markers. Each is kept the
// same object while its inputs are, so that rows it reaches need not draw again.
import { useMemo } from 'react';
import type { Message } from '../../../lib/api/router';
import { placeDividers, type CompactionSummary } from '../logic/dividers';
import { groupItems, handOvers, turnsOf } from '../logic/items';
import { forkPositions } from '../logic/fork';
import { lastAgentId, type ReasoningRule } from '../logic/messages';

interface RowSources {
  // Every message of the todo in order, streamed ones too (they follow the listed ones).
  orderedIds: string[];
  // The todo's top-level messages, and those of them the window shows.
  messages: Message[];
  shown: Message[];
  summaries: CompactionSummary[] | undefined;
  settings: { showThinkingTraces?: unknown; groupToolDisplay?: unknown } | null | undefined;
}

export function useChatRows({ orderedIds, messages, shown, summaries, settings }: RowSources) {
  const thinking = (settings?.showThinkingTraces as string | undefined) ?? 'last';
  const lastAgent = lastAgentId(messages);
  const rule: ReasoningRule = useMemo(() => ({ setting: thinking, lastAgentId: lastAgent }), [thinking, lastAgent]);
  const placement = useMemo(() => placeDividers(shown, summaries ?? []), [shown, summaries]);
  const breaks = useMemo(() => {
    const s = new Set(placement.before.keys());
    // A divider after a message ends the run there too: the next message starts afresh.
    for (const id of placement.after.keys()) {
      const i = shown.findIndex((m) => m.id === id);
      if (i >= 0 && i + 1 < shown.length) s.add(shown[i + 1]!.id);
    }
    return s;
  }, [placement, shown]);
  const items = useMemo(() => groupItems(shown, rule, settings?.groupToolDisplay === true, breaks), [shown, rule, settings?.groupToolDisplay, breaks]);
  const turns = useMemo(() => turnsOf(items), [items]);
  const turnByLastItem = useMemo(() => new Map(turns.map((t) => [t.lastItemKey, t])), [turns]);
  const takeOvers = useMemo(() => handOvers(messages), [messages]);
  // Positions count every message of the todo.
  const positions = useMemo(() => forkPositions(orderedIds), [orderedIds]);
  return { rule, placement, items, turnByLastItem, takeOvers, positions };
}
