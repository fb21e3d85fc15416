// The words of a search (runs of letters, digits and "_") and a text cut into the pieces that
// match one of them, case-insensitively, and the pieces between.
export function searchWords(query: string): string[] {
  const words = query.toLowerCase().match(/[\p{L}\p{N}_]+/gu) ?? [];
  return [...new Set(words)];
}

export interface TextPiece {
  text: string;
  hit: boolean;
}

const escape = (w: string) => w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

export function highlightPieces(text: string, words: readonly string[]): TextPiece[] {
  if (words.length === 0 || !text) return [{ text, hit: false }];
  // Longest first, so "launch" wins over "la" where both start.
  const pattern = new RegExp(`(${[...words].sort((a, b) => b.length - a.length).map(escape).join('|')})`, 'giu');
  return text
    .split(pattern)
    .filter((t) => t !== '')
    .map((t) => ({ text: t, hit: words.includes(t.toLowerCase()) }));
}
