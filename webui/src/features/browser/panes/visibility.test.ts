import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { placeholderVisible } from './visibility';

type Rect = [number, number, number, number];
const rects = new WeakMap<Element, Rect>();

function rectOf(el: Element): DOMRect {
  const [x, y, w, h] = rects.get(el) ?? [0, 0, 0, 0];
  return new DOMRect(x, y, w, h);
}

// Builds elements from HTML; "data-rect" gives each its bounding rectangle.
function build(html: string): HTMLElement {
  document.body.innerHTML = html;
  for (const el of document.querySelectorAll<HTMLElement>('[data-rect]')) {
    rects.set(el, el.dataset.rect!.split(',').map(Number) as Rect);
  }
  return document.getElementById('p')!;
}

beforeEach(() => {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    return rectOf(this);
  });
  vi.stubGlobal('innerWidth', 1000);
  vi.stubGlobal('innerHeight', 700);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('the viewport', () => {
  it.each([
    ['fully inside', '10,10,300,200', true],
    ['one pixel wide', '10,10,1,200', false],
    ['one pixel high', '10,10,300,1', false],
    ['partly left of the viewport', '-1,10,300,200', false],
    ['partly above the viewport', '10,-0.25,300,200', false],
    ['its right edge half a pixel beyond', '700.5,10,300,200', true],
    ['its right edge more than half a pixel beyond', '700.6,10,300,200', false],
    ['its bottom edge half a pixel beyond', '10,500.5,300,200', true],
    ['its bottom edge more than half a pixel beyond', '10,500.6,300,200', false],
  ])('a placeholder %s: visible %s', (_name, rect, visible) => {
    expect(placeholderVisible(build(`<div id="p" data-rect="${rect}"></div>`))).toBe(visible);
  });
});

describe('clipping ancestors', () => {
  it.each([
    ['hidden', '0,0,300,200.4', true],
    ['hidden', '0,0,300,201', false],
    ['auto', '-0.6,0,300,200', false],
    ['scroll', '0,0,300.5,200', true],
    ['visible', '0,0,900,600', true],
  ])('overflow %s around a placeholder at %s: visible %s', (overflow, rect, visible) => {
    const p = build(
      `<main data-rect="0,0,1000,700"><div style="overflow: ${overflow}" data-rect="0,0,300,200"><div><div id="p" data-rect="${rect}"></div></div></div></main>`,
    );
    expect(placeholderVisible(p)).toBe(visible);
  });
});

describe('overlays and floating layers', () => {
  const pane = '<main><div id="p" data-rect="100,100,400,300"></div></main>';
  it.each([
    ['an open menu overlapping it', '<div data-radix-popper-content-wrapper data-rect="450,350,100,100"></div>', false],
    ['a menu touching its edge', '<div data-radix-popper-content-wrapper data-rect="500,100,100,100"></div>', true],
    ['a popover elsewhere', '<div data-radix-popper-content-wrapper data-rect="600,500,50,50"></div>', true],
    ['an open dialog overlapping it', '<div role="dialog" data-state="open" data-rect="120,120,50,50"></div>', false],
    ['a closed dialog overlapping it', '<div role="dialog" data-state="closed" data-rect="120,120,50,50"></div>', true],
    ['an alert dialog overlapping it', '<div role="alertdialog" data-rect="120,120,50,50"></div>', false],
    ['an open modal backdrop anywhere', '<div data-slot="sheet-overlay" data-state="open" data-rect="900,650,1,1"></div>', false],
    ['a closed modal backdrop', '<div data-slot="dialog-overlay" data-state="closed"></div>', true],
    ['a toast overlapping it', '<div class="Toastify"><div class="Toastify__toast" data-rect="420,110,300,64"></div></div>', false],
    ['a toast beside it', '<div class="Toastify"><div class="Toastify__toast" data-rect="520,110,300,64"></div></div>', true],
  ])('%s: visible %s', (_name, extra, visible) => {
    expect(placeholderVisible(build(pane + extra))).toBe(visible);
  });

  it("a pane inside a dialog is not hidden by that dialog's own backdrop, but by any other", () => {
    const dialog =
      '<div data-slot="dialog-overlay" data-state="open" data-rect="0,0,1000,700"></div>' +
      '<div role="dialog" data-state="open" data-rect="50,50,600,500"><div id="p" data-rect="100,100,400,300"></div></div>';
    expect(placeholderVisible(build(dialog))).toBe(true);
    expect(placeholderVisible(build('<div data-slot="dialog-overlay" data-state="open"></div>' + dialog))).toBe(false);
    expect(placeholderVisible(build(dialog + '<div data-slot="alert-dialog-overlay" data-state="open"></div>'))).toBe(false);
    // Outside a dialog, a backdrop just before the pane's container still hides it.
    expect(placeholderVisible(build('<div data-slot="dialog-overlay" data-state="open"></div><main><div id="p" data-rect="100,100,400,300"></div></main>'))).toBe(false);
  });
});
