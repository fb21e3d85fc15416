import { describe, expect, it } from 'vitest';
import { isAllowedPath, prepareSnippet } from './prepare';

describe('preparing a snippet', () => {
  it.each([
    ['<img src="img/a.png?v=2">', 'img/a.png', 'data-lazy-src="img/a.png?v=2"'],
    ['<video poster="p/shot.jpg#t"><source src="v/clip.mp4"></video>', 'p/shot.jpg', 'data-lazy-poster="p/shot.jpg#t"'],
    ['<audio><source src=" a/b.mp3 "></audio>', 'a/b.mp3', 'data-lazy-src="a/b.mp3"'],
    ['<a href="out/report.csv" download>get</a>', 'out/report.csv', 'href="#"'],
  ])('%s is a workspace reference', (html, path, attr) => {
    const { html: out, allowedPaths } = prepareSnippet(html);
    expect(allowedPaths.has(path)).toBe(true);
    expect(out).toContain(attr);
  });

  it.each([
    '<img src="https://example.com/a.png">',
    '<img src="HTTP://example.com/a.png">',
    '<img src="data:image/png;base64,AAAA">',
    '<img src="//cdn.example.com/a.png">',
    '<img src="blob:x">',
    '<a href="docs/page.html">not a download</a>',
    '<img   src="#frag"  >',
  ])('%s stays exactly as written', (html) => {
    const { html: out, allowedPaths } = prepareSnippet(html);
    expect(out).toBe(html);
    expect(allowedPaths.size).toBe(0);
  });

  it('lists only the paths the HTML referenced', () => {
    const { allowedPaths } = prepareSnippet('<img src="img/a.png?v=2"><img src="../secret.png">');
    expect(isAllowedPath(allowedPaths, 'img/a.png')).toBe(true);
    expect(isAllowedPath(allowedPaths, 'img/a.png?v=3')).toBe(true);
    expect(isAllowedPath(allowedPaths, 'img/b.png')).toBe(false);
    expect(isAllowedPath(allowedPaths, 'img/A.png')).toBe(false);
    // Listed; the workspace check refuses it before any read.
    expect(isAllowedPath(allowedPaths, '../secret.png')).toBe(true);
    expect(isAllowedPath(allowedPaths, 42)).toBe(false);
  });
});
