import { describe, expect, it } from 'vitest';
import type { ProjectGroup, Todo, TodoStatus } from '../../lib/api/router';
import { NEVER_MS, activityCounts, normalizeStatusFilter, passesStatusFilter, statusFilterCounts, type StatusFilterId } from './statusFilter';
import { effectiveViewMode, offeredViewModes, offeredViewModesOf } from './viewModes';
import { groupTodos } from './grouping';
import { togglePerson } from './peopleFilter';

const HOUR = 3_600_000;
let n = 0;
const todo = (status: TodoStatus, extra: Partial<Todo> = {}): Todo => ({
  id: `t${++n}`,
  projectId: 'p',
  content: `todo ${n}`,
  status,
  createdAt: 0,
  lastActivityAt: 0,
  ...extra,
});
const setup = (id: string | null | undefined) => id === 'setup-agent';

describe('status filter', () => {
  it.each<[StatusFilterId, Todo, boolean]>([
    ['open', todo('PROPOSED'), true],
    ['open', todo('ARCHIVED'), false],
    ['running', todo('TODO'), true],
    ['running', todo('PROPOSED'), false],
    ['needs', todo('READY'), true],
    ['needs', todo('READY_CHECKED'), false],
    ['unstarted', todo('PAUSED', { scheduledTimestamp: NEVER_MS }), true],
    ['unstarted', todo('PAUSED', { scheduledTimestamp: NEVER_MS, agentSettingsId: 'setup-agent' }), false],
    ['other', todo('PAUSED', { scheduledTimestamp: NEVER_MS, agentSettingsId: 'setup-agent' }), true],
    ['other', todo('PAUSED', { scheduledTimestamp: 5 }), true],
    ['other', todo('POSTPONED'), true],
    ['done', todo('ARCHIVED'), true],
    ['done', todo('DELETED'), false],
    ['all', todo('DELETED'), true],
  ])('%s on %o is %s', (id, t, expected) => {
    expect(passesStatusFilter(id, t, setup)).toBe(expected);
  });

  it('counts per category leave proposed and gone todos out; an unknown stored id is "all"', () => {
    const list = [todo('RUNNING'), todo('PROPOSED'), todo('DISMISSED'), todo('DONE'), todo('ERROR')];
    const counts = statusFilterCounts(list, setup);
    expect(counts).toEqual({ open: 2, running: 1, needs: 1, unstarted: 0, other: 0, done: 1, all: 3 });
    expect(normalizeStatusFilter('stalled')).toBe('all');
    expect(normalizeStatusFilter('needs')).toBe('needs');
  });

  it('done today counts from local midnight; proposed todos are never counted', () => {
    const now = new Date(2026, 5, 10, 9, 0).getTime();
    const midnight = new Date(2026, 5, 10).getTime();
    const list = [
      todo('DONE', { lastActivityAt: midnight }),
      todo('DONE', { lastActivityAt: midnight - 1 }),
      todo('PROPOSED'),
      todo('TODO'),
      todo('WAITING_FOR_USER'),
    ];
    expect(activityCounts(list, setup, now)).toEqual({ running: 1, needs: 1, doneToday: 1 });
  });
});

describe('view modes', () => {
  const many = (count: number, spanMs: number) => Array.from({ length: count }, (_, i) => todo('TODO', { createdAt: (i * spanMs) / Math.max(1, count - 1) }));
  it.each([
    ['8 todos, no more pages', many(8, 10 * HOUR), false, []],
    ['8 todos and more pages', many(8, 0), true, ['board', 'list', 'time']],
    ['10 todos within an hour', many(10, HOUR), false, ['board', 'list']],
    ['10 todos two hours apart', many(10, 2 * HOUR), false, ['board', 'list', 'time']],
    ['11 todos within an hour', many(11, HOUR), false, ['board', 'list', 'time']],
  ])('%s', (_name, list, more, offered) => {
    expect(offeredViewModes(list, more)).toEqual(offered);
  });
  it('reads the todos themselves only when few are loaded', () => {
    const unread = () => {
      throw new Error('the todos were read');
    };
    expect(offeredViewModesOf(8000, false, unread)).toEqual(['board', 'list', 'time']);
    expect(offeredViewModesOf(3, true, unread)).toEqual(['board', 'list', 'time']);
    expect(offeredViewModesOf(10, false, () => many(10, 2 * HOUR))).toEqual(['board', 'list', 'time']);
  });
  it('a chosen mode that is not offered falls back to the board', () => {
    expect(effectiveViewMode('list', [])).toBe('board');
    expect(effectiveViewMode('time', ['board', 'list'])).toBe('board');
    expect(effectiveViewMode('list', ['board', 'list'])).toBe('list');
  });
});

describe('sidebar grouping', () => {
  const groups: ProjectGroup[] = [
    { slug: 'web', name: 'Website', archived: false, order: 1 },
    { slug: 'res', name: 'Research', archived: false, order: 0 },
    { slug: 'old', name: 'Old', archived: true, order: 2 },
  ];
  it('puts the active todo first, groups in order (empty ones too), untagged last; DONE after the rest', () => {
    const a = todo('TODO', { groupTag: 'web', lastActivityAt: 5 });
    const b = todo('DONE', { groupTag: 'web', lastActivityAt: 9 });
    const c = todo('RUNNING', { groupTag: 'web', lastActivityAt: 1 });
    const d = todo('TODO', { lastActivityAt: 3 });
    const active = todo('TODO', { groupTag: 'res', lastActivityAt: 0 });
    const out = groupTodos([a, b, c, d, active], groups, { activeTodoId: active.id });
    expect(out.map((g) => [g.label, g.todos.map((t) => t.id)])).toEqual([
      [null, [active.id]],
      ['Research', []],
      ['Website', [a.id, c.id, b.id]],
      [null, [d.id]],
    ]);
    const filtered = groupTodos([a, d], groups, { filtered: true, exclude: new Set([d.id]) });
    expect(filtered.map((g) => g.label)).toEqual(['Website']);
  });
});

describe('people filter', () => {
  const all = ['me', 'ann', 'bo'];
  it.each([
    [undefined, 'ann', ['me', 'bo']],
    [['me', 'bo'], 'ann', undefined],
    [['me'], 'me', ['me']],
    [['me'], 'bo', ['me', 'bo']],
  ])('%o toggling %s gives %o', (selected, id, expected) => {
    expect(togglePerson(selected, id, all)).toEqual(expected);
  });
});
