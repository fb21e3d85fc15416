// Search values as the address carries them: plain strings. The router's default would read
// "?animate=0" as the number 0 and "?prompt=true" as a boolean, and then a string check drops them.
import { isUuid } from '../../lib/ids';

export function parsePlainSearch(text: string): Record<string, string> {
  return Object.fromEntries(new URLSearchParams(text.startsWith('?') ? text.slice(1) : text));
}

export function stringifyPlainSearch(search: Record<string, unknown>): string {
  const params = new URLSearchParams();
  for (const [k, v] of Object.entries(search)) {
    if (v !== undefined && v !== null) params.set(k, typeof v === 'string' ? v : JSON.stringify(v));
  }
  const text = params.toString();
  return text ? `?${text}` : '';
}

const str = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);

export interface NewTodoSearch {
  prompt?: string;
  animate?: string;
  requirements?: string;
}
export function newTodoSearch(s: Record<string, unknown>): NewTodoSearch {
  return { prompt: str(s.prompt), animate: str(s.animate), requirements: str(s.requirements) };
}

export function animateSearch(s: Record<string, unknown>): { animate?: string } {
  return { animate: str(s.animate) };
}

export function brandSearch(s: Record<string, unknown>): { todo?: string } {
  const todo = str(s.todo);
  return { todo: todo && isUuid(todo) ? todo : undefined };
}

export function couponSearch(s: Record<string, unknown>): { code?: string } {
  return { code: str(s.code) };
}

// The registry's filters: the search text and the category (a group or category id).
export function registrySearch(s: Record<string, unknown>): { search?: string; category?: string } {
  return { search: str(s.search), category: str(s.category) };
}
