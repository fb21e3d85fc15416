import { afterEach, describe, expect, it } from 'vitest';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import { captureArgs, captureScreenshot } from './screenshot';

// The viewport shows the document from (0, 300), 600 x 400.
const viewport = { pageX: 0, pageY: 300, clientWidth: 600, clientHeight: 400 };
const layoutOf = (height: number) => async () => ({ viewport, content: { width: 600, height } });

describe('a screenshot region', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['no clip: what the pane shows', {}, {}],
    ['no clip beyond the viewport: the whole document', { captureBeyondViewport: true }, { full: true }],
    ['a clip in view: cut from what the pane shows, at its place in the viewport', { clip: { x: 10, y: 350, width: 100, height: 50, scale: 1 } }, { clip: { x: 10, y: 50, width: 100, height: 50, scale: 1 } }],
    ['a clip filling the viewport exactly', { clip: { x: 0, y: 300, width: 600, height: 400 } }, { clip: { x: 0, y: 0, width: 600, height: 400 } }],
    ['a clip above the viewport: the document', { clip: { x: 0, y: 0, width: 100, height: 100 } }, { full: true, clip: { x: 0, y: 0, width: 100, height: 100 } }],
    ['a clip larger than the viewport: the document', { clip: { x: 0, y: 0, width: 600, height: 2000, scale: 1 } }, { full: true, clip: { x: 0, y: 0, width: 600, height: 2000, scale: 1 } }],
    ['a clip that is not numbers goes on for the native side to refuse', { clip: { x: '1', y: 0, width: 5, height: 5 } }, { full: true, clip: { x: '1', y: 0, width: 5, height: 5 } }],
  ])('%s', (_name, params, expected) => {
    expect(captureArgs(params, viewport)).toEqual(expected);
  });
});

describe('captureScreenshot', () => {
  let native: FakeNative;
  afterEach(() => native.uninstall());

  it('reads the layout only for a clip or the whole document, and passes format and quality on', async () => {
    native = installFakeNative({ browser_snapshot: () => 'iVBOR' });
    let layouts = 0;
    const layout = async () => (layouts++, { viewport, content: { width: 600, height: 3000 } });
    expect(await captureScreenshot('p', { format: 'jpeg', quality: 50 }, layout)).toEqual({ data: 'iVBOR' });
    expect(layouts).toBe(0);
    await captureScreenshot('p', { clip: { x: 0, y: 310, width: 20, height: 20, scale: 2 } }, layout);
    await captureScreenshot('p', { captureBeyondViewport: true }, layout);
    expect(layouts).toBe(2);
    expect(native.calls.map((c) => c.args)).toEqual([
      { id: 'p', format: 'jpeg', quality: 50 },
      { id: 'p', clip: { x: 0, y: 10, width: 20, height: 20, scale: 2 } },
      { id: 'p', full: true },
    ]);
  });

  it('refuses to draw a document too large to hold, before anything is captured', async () => {
    native = installFakeNative({ browser_snapshot: () => 'iVBOR' });
    await expect(captureScreenshot('p', { captureBeyondViewport: true }, layoutOf(100_000))).rejects.toThrow('the document (600 x 100000) is too large to capture whole');
    await expect(captureScreenshot('p', { clip: { x: 0, y: 90_000, width: 10, height: 10 } }, layoutOf(100_000))).rejects.toThrow('too large');
    // A clip in view needs no whole document.
    await captureScreenshot('p', { clip: { x: 0, y: 300, width: 10, height: 10 } }, layoutOf(100_000));
    expect(native.calls).toHaveLength(1);
  });

  it('fails with the native error text', async () => {
    native = installFakeNative({
      browser_snapshot: () => {
        throw 'the screenshot clip lies outside the page';
      },
    });
    await expect(captureScreenshot('p', {}, layoutOf(700))).rejects.toThrow('the screenshot clip lies outside the page');
  });
});
