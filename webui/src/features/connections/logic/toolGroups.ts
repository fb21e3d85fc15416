// The tools tab's list: the tools matching a search, grouped by category in the catalogue's
// order of categories, each group sorted by name. Every word of the search must be found in the
// tool's name, key, aliases, summary, description or category.
import { TOOL_CATEGORIES, type ToolCategory, type ToolEntry } from '../../../entities/tools';

export const CATEGORY_LABELS: Record<ToolCategory, string> = {
  development: 'Development',
  utility: 'Utilities',
  cloud: 'Cloud',
  social: 'Social',
  media: 'Media',
  deployment: 'Deployment',
  productivity: 'Productivity',
  design: 'Design',
  marketing: 'Marketing',
  email: 'Email',
  monitoring: 'Monitoring',
  security: 'Security',
  ecommerce: 'E-commerce',
  networking: 'Networking',
  payments: 'Payments',
  database: 'Databases',
};

export interface ToolGroup {
  category: ToolCategory;
  label: string;
  tools: [string, ToolEntry][];
}

const haystack = (key: string, e: ToolEntry) =>
  [e.label, key, ...(e.aliases ?? []), e.summary, e.description, e.category, CATEGORY_LABELS[e.category] ?? ''].join('\n').toLowerCase();

export function toolGroups(tools: readonly [string, ToolEntry][], search: string): ToolGroup[] {
  const words = search.toLowerCase().split(/\s+/).filter(Boolean);
  const byCategory = new Map<ToolCategory, [string, ToolEntry][]>();
  for (const [key, entry] of tools) {
    if (words.length > 0) {
      const text = haystack(key, entry);
      if (!words.every((w) => text.includes(w))) continue;
    }
    const list = byCategory.get(entry.category) ?? [];
    list.push([key, entry]);
    byCategory.set(entry.category, list);
  }
  const order = (c: ToolCategory) => {
    const i = TOOL_CATEGORIES.indexOf(c);
    return i < 0 ? TOOL_CATEGORIES.length : i;
  };
  return [...byCategory.entries()]
    .sort(([a], [b]) => order(a) - order(b) || a.localeCompare(b))
    .map(([category, list]) => ({ category, label: CATEGORY_LABELS[category] ?? category, tools: list.sort(([, a], [, b]) => a.label.localeCompare(b.label)) }));
}
