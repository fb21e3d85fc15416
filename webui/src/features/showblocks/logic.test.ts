import { describe, expect, it } from 'vitest';
import type { Message } from '../../lib/api/router';
import { formatSize, navigateTarget, todoPreviews, tunnelUrl, versionsOf, shownVersion, webUrl } from './logic';

const msg = (id: string, blocks: object[]): Message => ({ id, blocks: blocks.map((b, i) => ({ id: `${id}-${i}`, ...b })) });

describe('previews of a todo', () => {
  it('gives two blocks with the same address one preview, at the place of the later one', () => {
    const list = todoPreviews([
      msg('m1', [{ type: 'show', url: 'https://a.example/' }, { type: 'live_preview', localUrl: 'http://localhost:5173/', edgeId: 'e1' }]),
      msg('m2', [{ type: 'text' }, { type: 'show', title: 'no address' }, { type: 'live_preview' }]),
      msg('m3', [{ type: 'show', url: 'https://a.example/', title: 'again' }]),
    ]);
    expect(list.map((p) => p.key)).toEqual(['e1|http://localhost:5173/', 'https://a.example/']);
    expect(list[1]!.block.title).toBe('again');
  });

  it('keys a local address without a machine by an empty machine id', () => {
    expect(todoPreviews([msg('m', [{ type: 'live_preview', localUrl: 'http://localhost:3000/' }])])[0]!.key).toBe('|http://localhost:3000/');
  });
});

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
