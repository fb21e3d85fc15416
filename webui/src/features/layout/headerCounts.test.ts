// The header's counters over a cache of several pages: a write into one page counts that page
// anew and reads none of the others' todos, and the sums stay those of the whole list.
import { describe, expect, it } from 'vitest';
import { trpc } from '../../lib/api/trpc';
import { patchListedTodo, type TodoLists } from '../../lib/api/todoLists';
import type { Todo, TodoStatus } from '../../lib/api/router';
import { NEVER_MS, TODO_PAGE_LIMIT, activityCounts, statusFilterCounts, type IsSetupAgent } from '../../entities/todos';
import { testQueryClient } from '../../testing/render';
import { headerCounts } from './headerCounts';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const NOW = new Date(2026, 11, 17, 15, 0).getTime();
const HOUR = 3_600_000;
const STATUSES: TodoStatus[] = ['RUNNING', 'DONE', 'WAITING_FOR_USER', 'PAUSED', 'PROPOSED', 'DONE'];
// 3 pages of 6; the paused ones were never started, two of them by the setup agent; the done
// ones finished today, one of them (t-1) three hours before midnight.
const todos: Todo[] = Array.from({ length: 18 }, (_, i) => ({
  id: `t-${i}`,
  projectId: P,
  content: `Todo ${i}`,
  status: STATUSES[i % STATUSES.length]!,
  groupTag: 'a',
  createdAt: 0,
  lastActivityAt: i === 1 ? NOW - 18 * HOUR : NOW - HOUR,
  scheduledTimestamp: NEVER_MS,
  agentSettingsId: i < 12 ? 'setup' : 'worker',
}));
const noSetup: IsSetupAgent = () => false;
const key = trpc.todo.list.infiniteQueryKey({ projectId: P, limit: TODO_PAGE_LIMIT });

// Each page's rows count how often they are read, as a list of thousands would pay for them.
function cached() {
  const reads = [0, 0, 0];
  const qc = testQueryClient();
  const pages = [0, 6, 12].map((at, page) => ({
    items: new Proxy(todos.slice(at, at + 6), { get: (t, k, r) => (typeof k === 'string' && /^\d+$/.test(k) && reads[page]!++, Reflect.get(t, k, r)) }),
    nextCursor: at + 6 < todos.length ? at + 6 : null,
  }));
  qc.setQueryData<TodoLists>(key, { pages, pageParams: [null, 6, 12] });
  const lists = () => qc.getQueryData<TodoLists>(key)!;
  return { qc, reads, lists, all: () => lists().pages.flatMap((p) => [...p.items]) };
}

describe('header counts', () => {
  it('a write into one page recounts that page only, and the sums are those of every todo', () => {
    const { qc, reads, lists, all } = cached();
    const whole = (isSetupAgent: IsSetupAgent) => ({ loaded: 18, status: statusFilterCounts(all(), isSetupAgent), activity: activityCounts(all(), isSetupAgent, NOW) });
    const before = headerCounts(lists().pages, noSetup, NOW);
    expect(before).toEqual(whole(noSetup));
    // t-6 (page 2) done; then moved to another group, which changes no count.
    patchListedTodo(qc, P, 't-6', (t) => ({ ...t, status: 'DONE', lastActivityAt: NOW }));
    patchListedTodo(qc, P, 't-6', (t) => ({ ...t, groupTag: 'b' }));
    reads.fill(0);
    const after = headerCounts(lists().pages, noSetup, NOW);
    expect([reads[0], reads[2]]).toEqual([0, 0]);
    expect(after).toEqual(whole(noSetup));
    expect([after.status.done, after.activity.running, after.activity.doneToday]).toEqual([before.status.done + 1, before.activity.running - 1, before.activity.doneToday + 1]);
    // Nothing written since: the counts are read from every page's own, no todo is.
    reads.fill(0);
    headerCounts(lists().pages, noSetup, NOW);
    expect(reads).toEqual([0, 0, 0]);
  });

  it('counts every page anew for another setup agent or on another day', () => {
    const { lists, all } = cached();
    const setup: IsSetupAgent = (id) => id === 'setup';
    expect(headerCounts(lists().pages, noSetup, NOW).status.unstarted).toBe(3);
    // The setup agent's paused todos (pages 1 and 2) are not "not started".
    expect(headerCounts(lists().pages, setup, NOW).status).toEqual(statusFilterCounts(all(), setup));
    expect(headerCounts(lists().pages, setup, NOW).status.unstarted).toBe(1);
    // Past midnight, yesterday's done todos are not done today.
    expect(headerCounts(lists().pages, setup, NOW).activity.doneToday).toBe(5);
    expect(headerCounts(lists().pages, setup, NOW + 10 * HOUR).activity.doneToday).toBe(0);
  });
});
