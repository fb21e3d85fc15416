// Which templates and packs a category filter and a search text keep.
import type { TemplatePack, TodoTemplate } from '../../../lib/api/router';
import { categoryOf, isGroupId } from './categories';

// "all" keeps everything; a group id keeps templates with any category of that group; a category
// id keeps templates that have it.
export function passesCategory(template: TodoTemplate, filter: string): boolean {
  const cats = template.categories ?? [];
  if (filter === 'all' || filter === '') return true;
  if (isGroupId(filter)) return cats.some((id) => categoryOf(id)?.group === filter);
  return cats.includes(filter);
}

const has = (text: string | null | undefined, q: string) => (text ?? '').toLowerCase().includes(q);

export function matchesSearch(template: TodoTemplate, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (!q) return true;
  return has(template.name, q) || has(template.description, q) || has(template.body, q);
}

export interface Filtered {
  templates: TodoTemplate[];
  packs: (TemplatePack & { templates: TodoTemplate[] })[];
}

// A pack stays when any of its templates passes both filters, or, for the search, when its own
// name or description matches and one of its templates passes the category filter.
export function filterRegistry(templates: readonly TodoTemplate[], packs: readonly TemplatePack[], category: string, search: string): Filtered {
  const q = search.trim().toLowerCase();
  const passing = templates.filter((t) => passesCategory(t, category) && matchesSearch(t, q));
  const byId = new Map(templates.map((t) => [t.id, t]));
  const kept = packs.flatMap((pack) => {
    const members = pack.todoIds.map((id) => byId.get(id)).filter((t): t is TodoTemplate => Boolean(t));
    const inCategory = members.filter((t) => passesCategory(t, category));
    const packMatches = Boolean(q) && (has(pack.name, q) || has(pack.description, q));
    const shown = packMatches ? inCategory : inCategory.filter((t) => matchesSearch(t, q));
    return shown.length > 0 ? [{ ...pack, templates: shown }] : [];
  });
  return { templates: passing, packs: kept };
}
