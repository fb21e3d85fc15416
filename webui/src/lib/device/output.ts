// What comes back from a machine's terminal, made readable: colour and cursor sequences removed.
const TERMINAL_CODES = /\u001b(?:\[[0-9;?]*[ -/]*[@-~]|\][^\u0007\u001b]*(?:\u0007|\u001b\\)|[@-Z\\-_])/g;

export const stripTerminalCodes = (text: string): string => text.replace(TERMINAL_CODES, '');

// The last line with text in it, or "".
export function lastTextLine(text: string): string {
  const lines = text.split(/\r?\n|\r/).map((l) => l.trim()).filter(Boolean);
  return lines[lines.length - 1] ?? '';
}
