import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative } from '../../testing/fakeNative';
import { copyImage, copyText } from './clipboard';

// The web view's own clipboard access is off in the desktop application: copies must go through
// the native commands there, and through the Clipboard API only in a plain browser.
describe('clipboard writes', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('go through the clipboard plugin in the desktop application, never the web API', async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    const native = installFakeNative({ 'plugin:clipboard-manager|write_text': () => null, 'plugin:clipboard-manager|write_image': () => null });
    try {
      await copyText('npm test');
      // A large image crosses as base64 of its exact bytes.
      const bytes = new Uint8Array(200_000).map((_, i) => i % 251);
      expect(await copyImage(new Blob([bytes], { type: 'image/png' }))).toBe(true);
      expect(native.calls[0]).toEqual({ cmd: 'plugin:clipboard-manager|write_text', args: { text: 'npm test' } });
      const sent = (native.calls[1]?.args as { image: string }).image;
      expect(Uint8Array.from(atob(sent), (c) => c.charCodeAt(0))).toEqual(bytes);
      expect(writeText).not.toHaveBeenCalled();
    } finally {
      native.uninstall();
    }
  });

  it('a refused native write rejects, so the copy buttons show their failure', async () => {
    const native = installFakeNative({
      'plugin:clipboard-manager|write_text': () => {
        throw 'no clipboard';
      },
    });
    try {
      await expect(copyText('x')).rejects.toBe('no clipboard');
    } finally {
      native.uninstall();
    }
  });

  it('use the Clipboard API in a plain browser; without image support an image is not copied', async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    await copyText('link');
    expect(writeText).toHaveBeenCalledWith('link');
    expect(await copyImage(new Blob(['x']))).toBe(false);
  });
});
