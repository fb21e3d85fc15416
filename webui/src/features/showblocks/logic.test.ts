import { describe, expect, it } from 'vitest';
import { formatSize } from '../../lib/fileSize';
import { imageType, isActiveBlock, isImageBlock, navigateTarget, previewKind, tunnelUrl, versionsOf, shownVersion, webUrl, type ShowBlock } from './logic';

describe('the preview address field', () => {
  const here = 'http://localhost:5173/app/';
  it.each([
    ['localhost:5173/app', 'http://localhost:5173/app'],
    ['127.0.0.1:8080', 'http://127.0.0.1:8080/'],
    ['example.com?q=1', 'http://example.com/?q=1'],
    ['https://example.com/x', 'https://example.com/x'],
    ['docs', 'http://localhost:5173/app/docs'],
    ['/root', 'http://localhost:5173/root'],
    ['  ', null],
    [here, null],
    ['javascript:alert(1)', null],
    ['JavaScript:alert(1)', null],
    ['data:text/html,<b>x</b>', null],
    ['file:///etc/passwd', null],
  ])('%j goes to %j', (typed, target) => {
    expect(navigateTarget(typed, here)).toBe(target);
  });

  it('opens only web addresses', () => {
    expect(webUrl('javascript:alert(1)')).toBeNull();
    expect(webUrl('http://x.test/a')).toBe('http://x.test/a');
  });

  it('puts the local page behind the tunnel', () => {
    expect(tunnelUrl('https://t.example/p/1/', 'http://localhost:5173/')).toBe('https://t.example/p/1');
    expect(tunnelUrl('https://t.example/p/1/', 'http://localhost:5173/app?x=1#h')).toBe('https://t.example/p/1/app?x=1#h');
  });
});

describe('files of a block', () => {
  it.each([
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1_048_575, '1024.0 KB'],
    [1_048_576, '1.0 MB'],
  ])('%d bytes read %s', (n, text) => expect(formatSize(n)).toBe(text));

  it('shows the chosen version while it exists, else the latest', () => {
    const v = versionsOf({ id: 'b', versions: ['a1', 'a2', 'a3'] });
    expect(shownVersion(v, 'a1')).toBe('a1');
    expect(shownVersion(v, 'gone')).toBe('a3');
    expect(versionsOf({ id: 'b', results: [{ attachments: [{ id: 'f' }] }] })).toEqual(['f']);
  });
});

describe('how a file is shown, and which never opens by itself', () => {
  const block = (mime: string | undefined, filename: string): ShowBlock => ({ id: 'b', type: 'show', mime, filename }) as ShowBlock;
  it.each([
    // mime, name, kind in the preview, drawn as an image in the chat, opens only sandboxed
    ['image/png', 'logo.png', 'image', true, false],
    ['image/svg+xml', 'logo.svg', 'image', true, true],
    [undefined, 'logo.SVG', 'image', true, true],
    ['text/html; charset=utf-8', 'report.html', 'html', false, true],
    ['application/octet-stream', 'page.htm', 'html', false, true],
    ['application/xhtml+xml', 'page.xhtml', 'html', false, true],
    ['text/xml', 'feed.xml', 'text', false, true],
    ['text/csv', 'numbers.csv', 'text', false, false],
    ['application/pdf', 'roadmap.pdf', 'none', false, false],
  ] as const)('%s %s: %s', (mime, name, kind, image, active) => {
    expect(previewKind(mime, name)).toBe(kind);
    expect(isImageBlock(block(mime, name))).toBe(image);
    expect(isActiveBlock(block(mime, name))).toBe(active);
  });

  it.each([
    ['image/svg+xml', 'x.bin', 'image/svg+xml'],
    ['application/octet-stream', 'logo.svg', 'image/svg+xml'],
    ['image/webp', 'x.png', 'image/webp'],
    [undefined, 'photo.JPG', 'image/jpeg'],
  ])('%s %s is drawn as %s', (mime, name, type) => {
    expect(imageType(mime, name)).toBe(type);
  });
});
