// A command as the user must see it before it runs: every line numbered, nothing invisible.
// Control characters, zero-width and direction-changing characters could hide or reorder what
// runs, so each is shown as a visible mark; a tab stays a tab.
const MARKED = /[\u0000-\u0008\u000b-\u001f\u007f\u200b-\u200f\u202a-\u202e\u2060-\u2069\ufeff]/g;

const mark = (c: string): string => {
  const code = c.charCodeAt(0);
  if (code < 0x20) return String.fromCharCode(0x2400 + code);
  if (code === 0x7f) return '\u2421';
  return `<U+${code.toString(16).toUpperCase().padStart(4, '0')}>`;
};

export function commandLines(cmd: string): string[] {
  return cmd.split('\n').map((line) => line.replace(MARKED, mark));
}

export const lineCountText = (n: number): string => (n === 1 ? '1 line' : `${n} lines`);
