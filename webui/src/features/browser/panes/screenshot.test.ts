import { afterEach, describe, expect, it } from 'vitest';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import { captureArgs, captureScreenshot } from './screenshot';

// The viewport shows the document from (0, 300), 600 x 400.
const viewport = { pageX: 0, pageY: 300, clientWidth: 600, clientHeight: 400 };

describe('a screenshot region', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['no clip: what the pane shows', {}, { full: false }],
    ['no clip beyond the viewport: the whole document', { captureBeyondViewport: true }, { full: true }],
    ['a clip in view: cut from what the pane shows, at its place in the viewport', { clip: { x: 10, y: 350, width: 100, height: 50, scale: 1 } }, { full: false, clip: { x: 10, y: 50, width: 100, height: 50, scale: 1 } }],
    ['a clip filling the viewport exactly', { clip: { x: 0, y: 300, width: 600, height: 400 } }, { full: false, clip: { x: 0, y: 0, width: 600, height: 400 } }],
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

  it('reads the viewport only for a clip, and passes format and quality on', async () => {
    native = installFakeNative({ browser_snapshot: () => 'iVBOR' });
    let layouts = 0;
    const layout = async () => (layouts++, viewport);
    expect(await captureScreenshot('p', { format: 'jpeg', quality: 50 }, layout)).toEqual({ data: 'iVBOR' });
    expect(layouts).toBe(0);
    await captureScreenshot('p', { clip: { x: 0, y: 310, width: 20, height: 20, scale: 2 } }, layout);
    expect(layouts).toBe(1);
    expect(native.calls.map((c) => c.args)).toEqual([
      { id: 'p', format: 'jpeg', quality: 50, full: false },
      { id: 'p', full: false, clip: { x: 0, y: 10, width: 20, height: 20, scale: 2 } },
    ]);
  });

  it('fails with the native error text', async () => {
    native = installFakeNative({
      browser_snapshot: () => {
        throw 'the screenshot clip lies outside the page';
      },
    });
    await expect(captureScreenshot('p', {}, async () => viewport)).rejects.toThrow('the screenshot clip lies outside the page');
  });
});
