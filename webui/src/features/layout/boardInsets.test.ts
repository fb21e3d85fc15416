import { describe, expect, it } from 'vitest';
import { boardInsets } from './boardInsets';

const board = { left: 24, right: 1256 };

describe('the board beside floating windows', () => {
  it.each<[string, { left: number; right: number }[], { left: number; right: number }]>([
    ['no windows', [], { left: 0, right: 0 }],
    ['a window at the left edge', [{ left: 0, right: 424 }], { left: 412, right: 0 }],
    ['one at each edge', [{ left: 0, right: 424 }, { left: 856, right: 1280 }], { left: 412, right: 412 }],
    ['a window in the middle keeps nothing', [{ left: 428, right: 852 }], { left: 0, right: 0 }],
    ['a window beside the board', [{ left: 1260, right: 1500 }], { left: 0, right: 0 }],
    ['too little room left: the board keeps its width', [{ left: 0, right: 500 }, { left: 780, right: 1280 }], { left: 0, right: 0 }],
  ])('%s', (_name, windows, insets) => {
    expect(boardInsets(board, windows)).toEqual(insets);
  });
});
