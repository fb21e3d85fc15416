// The header's counts over the loaded pages of the list, worked out once per page and summed: a
// write into the list (a drop on the board) replaces the page it changed and keeps the others'
// objects, so the counters then read that page's todos rather than every loaded one.
import type { Todo, TodoPage } from '../../lib/api/router';
import { STATUS_FILTERS, activityCounts, localMidnight, statusFilterCounts, type IsSetupAgent, type StatusFilterId } from '../../entities/todos';

export interface HeaderCounts {
  // The todos loaded, in every page.
  loaded: number;
  status: Record<StatusFilterId, number>;
  activity: ReturnType<typeof activityCounts>;
}

interface PageCounts extends HeaderCounts {
  // What the counts were worked out for: another setup agent or another day counts the page anew.
  isSetupAgent: IsSetupAgent;
  midnight: number;
}

const counted = new WeakMap<readonly Todo[], PageCounts>();

function pageCounts(items: readonly Todo[], isSetupAgent: IsSetupAgent, now: number): PageCounts {
  const midnight = localMidnight(now);
  let counts = counted.get(items);
  if (!counts || counts.isSetupAgent !== isSetupAgent || counts.midnight !== midnight) {
    counts = { isSetupAgent, midnight, loaded: items.length, status: statusFilterCounts(items, isSetupAgent), activity: activityCounts(items, isSetupAgent, now) };
    counted.set(items, counts);
  }
  return counts;
}

export function headerCounts(pages: readonly TodoPage[], isSetupAgent: IsSetupAgent, now = Date.now()): HeaderCounts {
  const sum: HeaderCounts = {
    loaded: 0,
    status: Object.fromEntries(STATUS_FILTERS.map((f) => [f.id, 0])) as Record<StatusFilterId, number>,
    activity: { running: 0, needs: 0, doneToday: 0 },
  };
  for (const page of pages) {
    const c = pageCounts(page.items, isSetupAgent, now);
    sum.loaded += c.loaded;
    for (const f of STATUS_FILTERS) sum.status[f.id] += c.status[f.id];
    sum.activity.running += c.activity.running;
    sum.activity.needs += c.activity.needs;
    sum.activity.doneToday += c.activity.doneToday;
  }
  return sum;
}
