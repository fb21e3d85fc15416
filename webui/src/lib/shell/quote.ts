// The one quoting helper for POSIX shell words: whatever a path or an argument holds, the shell
// reads it back as one literal word.
export function shellQuote(word: string): string {
  if (word !== '' && /^[A-Za-z0-9_@%+=:,./-]+$/.test(word)) return word;
  return `'${word.replace(/'/g, `'\\''`)}'`;
}
