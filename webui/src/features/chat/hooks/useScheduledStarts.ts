// The user messages of the shown ones that wait for the todo's start, with when it starts.
import { useMemo } from 'react';
import type { Message } from '../../../lib/api/router';
import { isAgent, type ChatTodo } from '../logic/messages';
import { scheduledStartOf, type ScheduledStart } from '../logic/scheduledStart';

export function useScheduledStarts(shown: Message[], status: ChatTodo['status'] | undefined, kind: ChatTodo['kind']): Map<string, ScheduledStart> {
  return useMemo(() => {
    const out = new Map<string, ScheduledStart>();
    if (!status) return out;
    const now = Date.now();
    for (const m of shown) {
      const s = isAgent(m) ? null : scheduledStartOf(m, { status, kind }, now);
      if (s) out.set(m.id, s);
    }
    return out;
  }, [shown, status, kind]);
}
