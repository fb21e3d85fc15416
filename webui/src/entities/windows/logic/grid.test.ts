// The grid's arithmetic: usable area, cell sizes, the composer lift, the fill order, the pass.
import { describe, expect, it } from 'vitest';
import { cellSize, centreColumns, composerLift, fillOrder, gridCells, layoutPass, parseGrid, usableArea, type Environment, type LayoutWindow } from './grid';

const env = (over: Partial<Environment> = {}): Environment => ({
  viewport: { width: 1600, height: 900 },
  sidebarWidth: 320,
  floatingLayout: false,
  headerReserve: 0,
  composerReserve: 0,
  safeTop: 0,
  autoColumns: 3,
  ...over,
});
const win = (id: string, over: Partial<LayoutWindow> = {}): LayoutWindow => ({ id, slot: -1, position: null, height: 0, zIndex: 80, ...over });

describe('usable area and cells', () => {
  it('1,600 x 900 with a 320 px sidebar and a 3 x 1 grid gives 424 px cells, 900 minus the header reserve high', () => {
    const area = usableArea(env({ headerReserve: 48 }));
    expect(area).toEqual({ left: 320, width: 1280, height: 852 });
    expect(cellSize(area, { cols: 3, rows: 1 })).toEqual({ w: 424, h: 852 });
    expect(gridCells(area, { cols: 3, rows: 1 }, 0).map((c) => c.left)).toEqual([320, 748, 1176]);
  });

  it.each([
    ['floating layout', env({ floatingLayout: true }), 0],
    ['a window of 768 px', env({ viewport: { width: 768, height: 600 } }), 0],
    ['a wide window', env({ viewport: { width: 769, height: 600 } }), 320],
  ])('the sidebar is left out of the area in the %s', (_name, e, left) => {
    expect(usableArea(e).left).toBe(left);
  });

  it('cells never shrink below 160 x 120 and count the usable width as at least 400', () => {
    const area = { left: 0, width: 300, height: 200 };
    expect(cellSize(area, { cols: 2, rows: 1 })).toEqual({ w: 198, h: 200 });
    expect(cellSize(area, { cols: 4, rows: 3 })).toEqual({ w: 160, h: 120 });
  });

  it('rows count from the bottom with 4 px gaps', () => {
    const cells = gridCells({ left: 0, width: 1000, height: 604 }, { cols: 2, rows: 2 }, 0);
    expect(cells.map((c) => [c.left, c.bottom, c.height])).toEqual([
      [0, 0, 300],
      [502, 0, 300],
      [0, 304, 300],
      [502, 304, 300],
    ]);
  });
});

describe('composer lift', () => {
  it('a reserve of 100 lifts only the middle bottom cell of three columns by 104 px', () => {
    const cells = gridCells(usableArea(env()), { cols: 3, rows: 2 }, 100);
    expect(cells.map((c) => c.bottom)).toEqual([0, 104, 0, 452, 452, 452]);
    expect(cells[1]!.height).toBe(448 - 104);
    expect(cells[0]!.height).toBe(448);
  });

  it('the lift leaves a cell at least 240 px high, and none without a reserve', () => {
    expect(composerLift(100, 300)).toBe(60);
    expect(composerLift(100, 200)).toBe(0);
    expect(composerLift(0, 900)).toBe(0);
  });

  it.each([
    [3, 424, [1]],
    [3, 300, [0, 1, 2]],
    [4, 200, [1, 2]],
    [4, 150, [0, 1, 2, 3]],
    [5, 170, [1, 2, 3]],
    [1, 100, [0]],
  ])('%i columns of %i px: the lifted band is columns %j', (cols, w, expected) => {
    expect(centreColumns(cols, w)).toEqual(expected);
  });
});

describe('fill order', () => {
  it.each([
    [{ cols: 3, rows: 2 }, [0, 3, 2, 5, 4, 1]],
    [{ cols: 3, rows: 1 }, [0, 2, 1]],
    [{ cols: 1, rows: 2 }, [0, 1]],
    [{ cols: 4, rows: 2 }, [0, 4, 3, 7, 5, 6, 1, 2]],
  ])('%j fills %j', (grid, order) => {
    expect(fillOrder(grid)).toEqual(order);
  });

  it('the pass keeps valid untaken slots in list order and hands out the rest in fill order, past the cells reusing them', () => {
    const grid = { cols: 3, rows: 1 };
    const out = layoutPass([win('a', { slot: 1 }), win('b', { slot: 1 }), win('c'), win('d')], grid, env());
    expect(out.map((w) => w.slot)).toEqual([1, 0, 2, 3]);
    const cells = gridCells(usableArea(env()), grid, 0);
    expect(out[3]!.position).toEqual({ left: cells[0]!.left, bottom: cells[0]!.bottom });
  });

  it('a slot outside the grid is not kept', () => {
    expect(layoutPass([win('a', { slot: 7 }), win('b')], { cols: 3, rows: 2 }, env()).map((w) => w.slot)).toEqual([0, 3]);
  });
});

describe('free placement and detached windows', () => {
  it('new windows take lattice spots from the top row, then cascade; placed ones stay, clamped', () => {
    const e = env({ viewport: { width: 1000, height: 500 }, sidebarWidth: 0 });
    const out = layoutPass([win('a'), win('b'), win('kept', { position: { left: 5000, bottom: -20 } })], null, e);
    // 800 px wide (0.95 x 1000 is more) and 400 high: one spot, then 36 px up and right.
    expect(out[0]!.position).toEqual({ left: 0, bottom: 0 });
    expect(out[1]!.position).toEqual({ left: 36, bottom: 36 });
    expect(out[2]!.position).toEqual({ left: 200, bottom: 0 });
  });

  it('a detached window is kept between 280 x 160 and the area, centred when it has no place', () => {
    const out = layoutPass([win('d', { size: { w: 100, h: 5000 } })], { cols: 2, rows: 1 }, env({ sidebarWidth: 0 }));
    expect(out[0]!.size).toEqual({ w: 280, h: 900 });
    expect(out[0]!.position).toEqual({ left: 660, bottom: 0 });
  });
});

it.each([
  [null, null],
  ['auto', 'auto'],
  ['3x2', { cols: 3, rows: 2 }],
  ['4×3', { cols: 4, rows: 3 }],
  [{ cols: 9, rows: 1 }, { cols: 9, rows: 1 }],
  [{ cols: 10, rows: 1 }, undefined],
  [{ cols: 0, rows: 1 }, undefined],
  ['big', undefined],
])('grid choice %j reads as %j', (given, expected) => {
  expect(parseGrid(given)).toEqual(expected);
});
