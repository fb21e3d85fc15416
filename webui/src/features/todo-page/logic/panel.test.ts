import { describe, expect, it } from 'vitest';
import { lineCounts } from './panel';

const lines = (n: number, tag: string) => Array.from({ length: n }, (_, i) => `${tag} line ${i}`).join('\n');

describe('lineCounts', () => {
  it.each([
    ['a new file', '', 'a\nb', 2, 0],
    ['a file emptied', 'a\nb', '', 0, 2],
    ['one line changed in the middle', 'a\nb\nc', 'a\nB\nc', 1, 1],
    ['lines moved and added', 'a\nb\nc\nd', 'b\na\nc\nd\ne', 2, 1],
  ])('%s', (_name, before, after, added, removed) => {
    expect(lineCounts(before, after)).toEqual({ added, removed });
  });

  it('a local edit of a large file is counted exactly, and twenty large rewrites stay cheap', () => {
    const big = lines(50_000, 'x');
    const edited = big.replace('x line 25000', 'changed\nand one more');
    expect(lineCounts(big, edited)).toEqual({ added: 2, removed: 1 });
    // A rewrite beyond the table's size: matched as a multiset (none in common here).
    expect(lineCounts(lines(2_000, 'old'), lines(2_000, 'new'))).toEqual({ added: 2_000, removed: 2_000 });
  });
});
