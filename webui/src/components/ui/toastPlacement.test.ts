import { describe, expect, it } from 'vitest';
import { toastPlace, type Box } from './toastPlacement';

const view = { width: 1280, height: 800 };
const stack = { width: 360, height: 100 };
const box = (left: number, top: number, width: number, height: number): Box => ({ left, top, width, height });

describe('where the toasts go', () => {
  it.each([
    ['nothing in the way: the top right', [], { side: 'right', top: 0 }],
    ['the header buttons at the top right: just below them', [box(1030, 17, 70, 32), box(1112, 12, 156, 44)], { side: 'right', top: 40 }],
    ['a dialog close button under the first place: below it', [box(1060, 60, 24, 24)], { side: 'right', top: 72 }],
    ['the whole right edge taken: the left edge', [box(1000, 0, 280, 800)], { side: 'left', top: 0 }],
    ['both edges taken: the bottom middle', [box(0, 0, 470, 800), box(810, 0, 470, 800), box(400, 0, 480, 690)], { side: 'center', top: 680 }],
    ['no place free: the top right as before', [box(0, 0, 1280, 800)], { side: 'right', top: 0 }],
  ])('%s', (_name, controls, place) => {
    expect(toastPlace(view, stack, controls)).toEqual(place);
  });

  it('covers none of the controls it avoids', () => {
    const controls = [box(1030, 17, 70, 32), box(1043, 158, 84, 22), box(781, 264, 334, 31), box(1121, 708, 143, 32)];
    const { side, top } = toastPlace(view, stack, controls);
    expect(side).toBe('right');
    const shown = box(view.width - stack.width + 16, top + 16, stack.width - 32, stack.height - 32);
    for (const c of controls) {
      const apart = shown.left >= c.left + c.width || c.left >= shown.left + shown.width || shown.top >= c.top + c.height || c.top >= shown.top + shown.height;
      expect(apart).toBe(true);
    }
  });

  it('on a window narrower than the stack takes the whole width', () => {
    expect(toastPlace({ width: 300, height: 600 }, stack, [box(0, 0, 300, 50)])).toEqual({ side: 'right', top: 40 });
  });
});
