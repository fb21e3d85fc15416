import { describe, expect, it } from 'vitest';
import { freeSpan, placeDockBetween } from './dockPlacement';

// A board 1280 px wide; windows as the grid tiles them (columns of 424 px with 4 px gaps).
describe('the prompt dock beside preview windows', () => {
  it.each([
    ['no windows: the widest dock in the middle', [], { width: 680, pill: false, centre: undefined }],
    ['windows in both side columns: the middle column', [{ left: 0, right: 424 }, { left: 856, right: 1280 }], { width: 384, pill: false, centre: 640 }],
    ['a window on the left only: the rest, centred in it', [{ left: 0, right: 424 }], { width: 680, pill: false, centre: 852 }],
    ['a narrow gap: the pill in the middle', [{ left: 0, right: 520 }, { left: 760, right: 1280 }], { width: 176, pill: true, centre: 640 }],
    ['a window over the middle: the pill', [{ left: 500, right: 900 }], { width: 176, pill: true, centre: 640 }],
  ])('%s', (_name, windows, want) => {
    const got = placeDockBetween(1280, windows);
    expect({ width: got.width, pill: got.pill, centre: got.centre }).toEqual(want);
    expect(got.bottom).toBe(90);
  });

  it('a window beyond the free stretch already found does not narrow it again', () => {
    expect(freeSpan(1280, [{ left: 0, right: 424 }, { left: 0, right: 200 }, { left: 1000, right: 1280 }, { left: 1100, right: 1280 }])).toEqual({ left: 424, right: 1000 });
  });
});
