// Suggestion chips from an agent's "chat.prompt" content. Agents write this text, so anything
// malformed is dropped quietly: a bad item is skipped, unreadable content gives no chips.

export type ChipPriority = 'high' | 'medium' | 'low';

export interface Chip {
  title: string;
  body?: string;
  systemMessage?: string;
  priority?: ChipPriority;
  categories?: string[];
  note?: string;
}

const PRIORITIES = new Set<string>(['high', 'medium', 'low']);

function text(v: unknown): string | undefined {
  return typeof v === 'string' ? v : undefined;
}

function chip(item: unknown): Chip | null {
  if (!item || typeof item !== 'object' || Array.isArray(item)) return null;
  const o = item as Record<string, unknown>;
  if (typeof o.title !== 'string') return null;
  // One line: what follows the first line break is not part of a title.
  const title = o.title.split(/\r?\n/)[0]!.trim();
  if (!title) return null;
  const out: Chip = { title };
  const body = text(o.body);
  const systemMessage = text(o.systemMessage);
  const note = text(o.note);
  if (body !== undefined) out.body = body;
  if (systemMessage !== undefined) out.systemMessage = systemMessage;
  if (note !== undefined) out.note = note;
  if (typeof o.priority === 'string' && PRIORITIES.has(o.priority)) out.priority = o.priority as ChipPriority;
  if (Array.isArray(o.categories)) {
    const cats = o.categories.filter((c): c is string => typeof c === 'string' && c.trim() !== '');
    if (cats.length) out.categories = cats;
  }
  return out;
}

// Content as given to the surface: the parsed JSON value, or a text to parse.
export function parseChips(content: unknown): Chip[] {
  let value = content;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return [];
    }
  }
  const items = Array.isArray(value) ? value : value && typeof value === 'object' ? (value as { items?: unknown }).items : null;
  if (!Array.isArray(items)) return [];
  return items.map(chip).filter((c): c is Chip => c !== null);
}
