// What the window selection's actions work on: which selected windows show a todo, and the text
// "Copy links" puts on the clipboard.
import { isTodoId } from '../../../lib/ids';

export interface SelectedWindow {
  id: string;
  title: string;
}

// A window shows a todo when it is keyed by the todo's id; other windows have keys of their own.
export const isTodoWindowId = isTodoId;

// A title is the todo's text, written by whoever wrote the todo: on the clipboard it is one plain
// line, without control characters, and short enough to read beside its link.
const TITLE_LIMIT = 200;
function plainTitle(title: string): string {
  const line = title
    .replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return line.length > TITLE_LIMIT ? `${line.slice(0, TITLE_LIMIT - 1)}…` : line;
}

// Each todo window as its title (or "TODO") over its public address; entries apart by a blank line.
export function copyLinksText(windows: readonly SelectedWindow[], webBase: string): { text: string; count: number } {
  const base = webBase.replace(/\/+$/, '');
  const entries = windows.filter((w) => isTodoWindowId(w.id)).map((w) => `${plainTitle(w.title) || 'TODO'}\n${base}/t/${w.id.toLowerCase()}`);
  return { text: entries.join('\n\n'), count: entries.length };
}

export const plural = (n: number, one: string, many: string): string => `${n} ${n === 1 ? one : many}`;
