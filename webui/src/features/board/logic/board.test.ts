import { describe, expect, it, vi } from 'vitest';
import type { ProjectGroup, Todo, TodoStatus } from '../../../lib/api/router';
import { allowedColumns, packGreedy, planBoard, wantedColumns, type LayoutItem } from './columns';
import { PRIVATE_SLUG, UNSORTED_SLUG, placeTodos, visibleRows, type PlacementInput } from './groups';
import { OrderSaver, canReorder, reorderedSlugs } from './reorder';
import { AUTO_GROUP_MAX, createAutoGrouper, type AutoGroupDeps } from './autoGroup';
import { parseSnapshot } from './snapshot';
import { CHROME_WEIGHTS, groupWeight, mastheadWeight } from './weights';

let n = 0;
const todo = (extra: Partial<Todo> = {}, status: TodoStatus = 'TODO'): Todo => ({
  id: `t${++n}`,
  projectId: 'p',
  content: `todo number ${n}`,
  status,
  createdAt: 0,
  lastActivityAt: 0,
  ...extra,
});
const group = (slug: string, extra: Partial<ProjectGroup> = {}): ProjectGroup => ({ slug, name: slug, archived: false, order: 0, ...extra });
const items = (...weights: number[]): LayoutItem[] => weights.map((weight, i) => ({ key: `i${i}`, weight }));

describe('columns', () => {
  it.each([
    [331, 1, false],
    [332, 2, true],
    [651, 2, true],
    [652, 2, false],
    [700, 2, false],
    [1007, 3, false],
  ])('a board %i px wide has %i columns (slim: %s)', (width, count, slim) => {
    const plan = planBoard({ width, work: items(...Array(12).fill(6)), system: [], shapeTail: '' });
    expect([allowedColumns(width), plan.count, plan.slim]).toEqual([count, count, slim]);
    expect(plan.maxWidth).toBe(count * 360 + (count - 1) * 12);
  });

  it('never uses more columns than the items want, or than there are items', () => {
    expect(planBoard({ width: 2000, work: items(3), system: [], shapeTail: '' }).count).toBe(1);
    expect(wantedColumns(items(12, 12, 12))).toBe(3);
    expect(wantedColumns(items(2, 2, 2))).toBe(1);
  });

  it('a slim board puts the system cards in a band below the work columns', () => {
    const plan = planBoard({ width: 500, work: items(10, 10), system: [{ key: 's', weight: 10 }], shapeTail: '' });
    expect([plan.columns, plan.band]).toEqual([[['i0'], ['i1']], ['s']]);
  });

  it('packs into the lightest column; remembered columns are kept while the shape and order hold', () => {
    expect(packGreedy(items(5, 3, 1, 1), 2)).toEqual([['i0'], ['i1', 'i2', 'i3']]);
    const work = items(6, 6, 6, 6, 6, 6, 6, 6);
    const first = planBoard({ width: 1000, work, system: [], shapeTail: '//false/false' });
    // One card doubles: without memory the packing would move the cards after it.
    const grown = work.map((i) => (i.key === 'i0' ? { ...i, weight: 12 } : i));
    const kept = planBoard({ width: 1000, work: grown, system: [], shapeTail: '//false/false', memory: first.memory });
    expect(kept.columns).toEqual(first.columns);
    const fresh = planBoard({ width: 1000, work: grown, system: [], shapeTail: 'search/false/false', memory: first.memory });
    expect(fresh.columns).not.toEqual(first.columns);
    const swapped = [grown[1]!, grown[0]!, ...grown.slice(2)];
    expect(planBoard({ width: 1000, work: swapped, system: [], shapeTail: '//false/false', memory: first.memory }).columns).not.toEqual(first.columns);
  });
});

describe('group cards', () => {
  const base = (extra: Partial<PlacementInput>): PlacementInput => ({
    todos: [],
    groups: [],
    surfaces: [],
    userId: 'me',
    hits: null,
    filtered: false,
    showArchived: false,
    privateOffered: false,
    ...extra,
  });

  it('a group of 15 shows 8 rows and "7 more"; a todo that ran once stays visible after it finishes', () => {
    const list = Array.from({ length: 15 }, () => todo());
    const ran = new Set([list[12]!.id]);
    expect(visibleRows(list, new Set(), false).rows).toHaveLength(8);
    expect(visibleRows(list, new Set(), false).hidden).toBe(7);
    const shown = visibleRows(list, ran, false);
    expect(shown.rows.map((t) => t.id)).toContain(list[12]!.id);
    expect([shown.rows.length, shown.hidden]).toEqual([9, 6]);
    expect(visibleRows(list, ran, true).hidden).toBe(0);
  });

  it.each([
    [9, 9],
    [10, 7],
    [24, 8],
    [25, 9],
    [35, 10],
  ])('%i todos show %i rows', (count, rows) => {
    expect(visibleRows(Array.from({ length: count }, () => todo()), new Set(), false).rows).toHaveLength(rows);
  });

  it('places todos and orders the cards: unsorted, pinned, by order, private last; archived and gone hidden', () => {
    const groups = [group('b', { order: 2 }), group('a', { order: 1 }), group('pin', { order: 9, pinned: true }), group('old', { archived: true, order: 0 })];
    const proposal = todo({ groupTag: 'old' }, 'PROPOSED');
    const gone = todo({ groupTag: 'a' }, 'DISMISSED');
    const mine = todo({ groupTag: PRIVATE_SLUG, privateOwnerId: 'me' });
    const theirs = todo({ groupTag: PRIVATE_SLUG, privateOwnerId: 'other' });
    const inA = todo({ groupTag: 'a' });
    const cards = placeTodos(base({ todos: [proposal, gone, mine, theirs, inA], groups, privateOffered: true }));
    expect(cards.map((c) => [c.slug, c.todos.map((t) => t.id)])).toEqual([
      [UNSORTED_SLUG, [proposal.id]],
      ['pin', []],
      ['a', [inA.id]],
      ['b', []],
      [PRIVATE_SLUG, [mine.id]],
    ]);
    expect(cards.at(-1)!.description).toBe('Only visible to you');
    const filtered = placeTodos(base({ todos: [inA], groups, filtered: true, showArchived: true }));
    expect(filtered.map((c) => c.slug)).toEqual(['a']);
  });

  it('a search shows only hits, a gone hit too, and an archived group that holds one', () => {
    const groups = [group('old', { archived: true }), group('a')];
    const hit = todo({ groupTag: 'old' });
    const goneHit = todo({ groupTag: 'a' }, 'DELETED');
    const miss = todo({ groupTag: 'a' });
    const cards = placeTodos(base({ todos: [hit, goneHit, miss], groups, hits: new Set([hit.id, goneHit.id]) }));
    expect(cards.map((c) => [c.slug, c.todos.map((t) => t.id)])).toEqual([
      ['old', [hit.id]],
      ['a', [goneHit.id]],
    ]);
  });

  it('weighs a card by its rows, long titles counting twice', () => {
    const shown = [todo({ content: 'short' }), todo({ content: 'x'.repeat(46) })];
    expect(groupWeight({ surfaces: 1, hitRows: 2, rowsHidden: true, shown })).toBe(2 + 7 + 2 + 1 + 1 + 2);
  });
});

describe('system card weights', () => {
  it.each([
    [{ brand: true, deviceTiles: true }, 8],
    [{ brand: true, deviceTiles: false }, 7],
    [{ brand: false, deviceTiles: true }, 4],
    [{ brand: false, deviceTiles: false }, 3],
  ])('the masthead with %o weighs %i', (opts, weight) => {
    expect(mastheadWeight(opts)).toBe(weight);
  });
  it('weighs the chrome cards as voice 6, files 8, vault 8', () => {
    expect(CHROME_WEIGHTS).toEqual({ voice: 6, files: 8, vault: 8 });
  });
});

describe('group reordering', () => {
  const cards = placeTodos({
    todos: [],
    groups: [group('a', { order: 0 }), group('b', { order: 1 }), group('c', { order: 2 }), group('pin', { order: 3, pinned: true })],
    surfaces: [],
    userId: 'me',
    hits: null,
    filtered: false,
    showArchived: false,
    privateOffered: false,
  });

  it('moves among the reorderable groups only; fixed cards keep their slot', () => {
    expect(reorderedSlugs(cards, 'c', 'a')).toEqual(['pin', 'c', 'a', 'b']);
    expect(reorderedSlugs(cards, 'pin', 'a')).toBeNull();
    expect(reorderedSlugs(cards, 'a', UNSORTED_SLUG)).toBeNull();
    expect(canReorder(cards, false)).toBe(true);
    expect(canReorder(cards, true)).toBe(false);
    expect(canReorder(cards.filter((c) => c.slug === 'a' || c.pinned), false)).toBe(false);
  });

  it('three quick reorders make at most two saves, the last with the final order', async () => {
    const answers: (() => void)[] = [];
    const save = vi.fn((_: string[]) => new Promise<void>((resolve) => answers.push(resolve)));
    const saver = new OrderSaver(save, () => undefined);
    saver.request(['b', 'a', 'c']);
    saver.request(['c', 'b', 'a']);
    saver.request(['a', 'c', 'b']);
    await vi.waitFor(() => expect(answers).toHaveLength(1));
    answers[0]!();
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]!();
    await Promise.resolve();
    expect(save.mock.calls.map((c) => c[0])).toEqual([
      ['b', 'a', 'c'],
      ['a', 'c', 'b'],
    ]);
  });

  it('a failed save reports whether a newer order is still to be sent', async () => {
    const failures: boolean[] = [];
    let fail: (e: Error) => void = () => undefined;
    const saver = new OrderSaver(
      () => new Promise((_, reject) => (fail = reject)),
      (latest) => failures.push(latest),
    );
    saver.request(['a']);
    saver.request(['b']);
    fail(new Error('down'));
    await vi.waitFor(() => expect(failures).toEqual([false]));
    fail(new Error('down'));
    await vi.waitFor(() => expect(failures).toEqual([false, true]));
  });
});

describe('automatic grouping', () => {
  function deps(todos: Todo[], over: Partial<AutoGroupDeps> = {}) {
    const notes: string[] = [];
    const moves: [string, string | null][] = [];
    let undo: (() => void) | null = null;
    const d: AutoGroupDeps = {
      todos: () => todos,
      suggest: async (texts) => texts.map((t) => (t.includes('web') ? 'web' : null)),
      reloadGroups: async () => [group('web'), group('old', { archived: true })],
      move: async (id, tag) => {
        moves.push([id, tag]);
        const t = todos.find((x) => x.id === id)!;
        t.groupTag = tag;
      },
      current: () => true,
      notify: (_k, title, text) => notes.push(text ? `${title} / ${text}` : title),
      progress: () => undefined,
      undoable: (title, fn) => {
        notes.push(title);
        undo = fn;
      },
      ...over,
    };
    return { d, notes, moves, undo: () => undo?.() };
  }

  it('stops at more than 1,000 candidates', async () => {
    const many = Array.from({ length: AUTO_GROUP_MAX + 1 }, () => todo());
    const suggest = vi.fn();
    const { d, notes } = deps(many, { suggest });
    expect(await createAutoGrouper(d).run()).toBe('too-many');
    expect(notes).toEqual(['Categorize up to 1,000 tasks at a time.']);
    expect(suggest).not.toHaveBeenCalled();
  });

  it('moves the still-valid suggestions, skips a todo whose content changed, and undoes', async () => {
    const a = todo({ content: 'fix the web footer' });
    const changed = todo({ content: 'web copy' });
    const tiny = todo({ content: 'ok' });
    const dismissed = todo({ content: 'web thing' }, 'DISMISSED');
    const list = [a, changed, tiny, dismissed];
    const { d, notes, moves, undo } = deps(list, {
      suggest: async (texts) => {
        expect(texts).toEqual(['fix the web footer', 'web copy']);
        changed.content = 'edited meanwhile';
        return ['web', 'web'];
      },
    });
    expect(await createAutoGrouper(d).run()).toBe('grouped');
    expect(moves).toEqual([[a.id, 'web']]);
    expect(notes).toEqual(['Grouped 1 todo']);
    undo();
    expect(moves.at(-1)).toEqual([a.id, null]);
  });

  it('reports no matches, a failed suggestion call, partial moves; a run after leaving is dropped', async () => {
    const one = () => [todo({ content: 'nothing here' })];
    const none = deps(one());
    expect(await createAutoGrouper(none.d).run()).toBe('no-matches');
    expect(none.notes).toEqual(['No confident matches. Nothing moved.']);
    const down = deps(one(), { suggest: () => Promise.reject(new Error('x')) });
    expect(await createAutoGrouper(down.d).run()).toBe('unavailable');
    expect(down.notes).toEqual(['Categorization unavailable / No tasks were moved. Try again later.']);
    const webs = [todo({ content: 'web a' }), todo({ content: 'web b' })];
    const partial = deps(webs, { move: async (id) => (id === webs[0]!.id ? Promise.reject(new Error('no')) : undefined) });
    await createAutoGrouper(partial.d).run();
    expect(partial.notes).toEqual(['Some tasks could not be moved / 1 of 2 tasks grouped.', 'Grouped 1 todo']);
    const left = deps([todo({ content: 'web c' })], { current: () => false });
    expect(await createAutoGrouper(left.d).run()).toBe('left');
    expect(left.moves).toEqual([]);
  });
});

describe('layout snapshot', () => {
  const snap = (heights: number) => JSON.stringify({ width: 1000, maxWidth: 1092, columns: [Array(heights - 1).fill(120)], band: [[90, 'rows']] });
  it.each([
    ['80 heights', snap(80), true],
    ['81 heights', snap(81), false],
    ['a height of 0', JSON.stringify({ width: 1000, maxWidth: 1092, columns: [[0]], band: [] }), false],
    ['an unknown shape', JSON.stringify({ width: 1000, maxWidth: 1092, columns: [[[10, 'blob']]], band: [] }), false],
    ['a width out of range', JSON.stringify({ width: 0, maxWidth: 1092, columns: [], band: [] }), false],
    ['text over 16,000 characters', JSON.stringify({ width: 1000, maxWidth: 1092, columns: [[1]], band: [], pad: 'x'.repeat(16_000) }), false],
    ['no JSON', '{', false],
  ])('%s: valid %s', (_name, text, valid) => {
    expect(parseSnapshot(text) !== null).toBe(valid);
  });
});

describe('stored UI settings', () => {
  it('version 4 drops the settings of older builds and keeps the rest', async () => {
    const { migrateUi } = await import('../../../entities/board');
    const old = { boardViewMode: 'list', boardStatus: 'needs', showAuthModal: true, authModalCloseable: false, projectAgentIds: {}, mastheadOpen: true };
    expect(migrateUi(old, 3)).toEqual({ boardViewMode: 'list', mastheadOpen: true });
    expect(migrateUi({ boardStatus: 'needs' }, 4)).toEqual({ boardStatus: 'needs' });
  });

  it.each([
    ['nothing stored', null, 'floating'],
    ['a stored sidebar', { state: { layoutMode: 'sidebar' }, version: 4 }, 'sidebar'],
    ['a sidebar stored by a build of version 3', { state: { layoutMode: 'sidebar', showAuthModal: true }, version: 3 }, 'sidebar'],
    ['a stored floating layout', { state: { layoutMode: 'floating' }, version: 4 }, 'floating'],
  ])('the layout with %s', async (_name, stored, layout) => {
    const { isFloatingLayout, useUiStore, UI_DEFAULTS, UI_STORAGE_KEY } = await import('../../../entities/board');
    useUiStore.setState({ layoutMode: UI_DEFAULTS.layoutMode });
    localStorage.clear();
    if (stored) localStorage.setItem(UI_STORAGE_KEY, JSON.stringify(stored));
    await useUiStore.persist.rehydrate();
    expect(isFloatingLayout(useUiStore.getState().layoutMode)).toBe(layout === 'floating');
    localStorage.clear();
  });
});
