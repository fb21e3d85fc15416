import { afterEach, describe, expect, it } from 'vitest';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import { clipboardImagePng } from './nativeClipboard';

let native: FakeNative | null = null;
afterEach(() => native?.uninstall());

describe('clipboardImagePng', () => {
  it('draws the clipboard image from its size and RGBA pixels, then lets the image go', async () => {
    const pixels = [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128];
    native = installFakeNative({
      'plugin:clipboard-manager|read_image': () => 7,
      'plugin:image|size': () => ({ width: 3, height: 1 }),
      'plugin:image|rgba': () => btoa(String.fromCharCode(...pixels)),
      'plugin:resources|close': () => null,
    });
    let drawn: unknown;
    const png = await clipboardImagePng(async (p, w, h) => {
      drawn = [Array.from(p), w, h];
      return new Blob(['png'], { type: 'image/png' });
    });
    expect(png.type).toBe('image/png');
    expect(drawn).toEqual([pixels, 3, 1]);
    expect(native.calls.map((c) => [c.cmd, c.args?.rid])).toEqual([
      ['plugin:clipboard-manager|read_image', undefined],
      ['plugin:image|size', 7],
      ['plugin:image|rgba', 7],
      ['plugin:resources|close', 7],
    ]);
  });

  it('fails when the clipboard holds no image, so the paste goes on as usual', async () => {
    native = installFakeNative({});
    await expect(clipboardImagePng(async () => new Blob())).rejects.toBe('command plugin:clipboard-manager|read_image not found');
  });
});
