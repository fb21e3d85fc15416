// The one quoting helper for POSIX shells: any text becomes a single word that the shell passes
// on unchanged, whatever quotes, blanks or "$" it holds.
export function quotePosix(text: string): string {
  return `'${text.replace(/'/g, `'\\''`)}'`;
}
