// The catalogue's key for a tool a template names: its own key, or the entry it is another name of.
import { toolCatalog } from '../../../entities/tools';

export function catalogueKey(name: string): string | null {
  const wanted = name.trim().toLowerCase();
  if (!wanted) return null;
  const own = Object.keys(toolCatalog).find((key) => key.toLowerCase() === wanted);
  if (own) return own;
  for (const [key, entry] of Object.entries(toolCatalog)) {
    if (entry.binName?.toLowerCase() === wanted || entry.aliases?.some((a) => a.toLowerCase() === wanted)) return key;
  }
  return null;
}
