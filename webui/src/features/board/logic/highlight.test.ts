import { describe, expect, it } from 'vitest';
import { highlightPieces, searchWords } from './highlight';

describe('search words and their marks', () => {
  it.each([
    ['hero IMAGES', ['hero', 'images']],
    ['  "fix"  the-footer, fix ', ['fix', 'the', 'footer']],
    ['snake_case v2', ['snake_case', 'v2']],
    ['Überblick café', ['überblick', 'café']],
    ['(.*)', []],
  ])('the words of %j', (query, words) => expect(searchWords(query)).toEqual(words));

  it.each([
    ['Compress the hero images', ['hero', 'images'], 'Compress the [hero] [images]'],
    ['HERO banner', ['hero'], '[HERO] banner'],
    ['launch lab', ['la', 'launch'], '[launch] [la]b'],
    ['a+b costs $5', ['b', '5'], 'a+[b] costs $[5]'],
    ['nothing here', [], 'nothing here'],
  ])('%j marked with %j', (text, words, want) => {
    expect(highlightPieces(text, words).map((p) => (p.hit ? `[${p.text}]` : p.text)).join('')).toBe(want);
  });
});
