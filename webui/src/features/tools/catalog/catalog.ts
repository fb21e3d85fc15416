// The one place the catalogue comes from. The shipped file is a small sample in the real
// catalogue's format; a deployment replaces the JSON (or this import) and nothing else changes.
import catalogJson from './sample-catalog.json';
import type { ToolCatalog, ToolEntry } from './types';

export const toolCatalog: ToolCatalog = catalogJson as ToolCatalog;

export function toolEntry(key: string): ToolEntry | undefined {
  return Object.hasOwn(toolCatalog, key) ? toolCatalog[key] : undefined;
}

// The executable a tool is called by on the machine.
export const toolBin = (key: string, entry: ToolEntry | undefined = toolEntry(key)) => entry?.binName ?? key;
