// The one place the catalogue comes from: the well-known command-line tools this build knows
// how to install, check and sign in to. A deployment replaces the JSON (or this import) and
// nothing else changes; the tests' builds add their fake tools to it (tools/test-tool-catalog.mjs).
import catalogJson from './catalog.json';
import type { ToolCatalog, ToolEntry } from './types';

export const toolCatalog: ToolCatalog = catalogJson as ToolCatalog;

export function toolEntry(key: string): ToolEntry | undefined {
  return Object.hasOwn(toolCatalog, key) ? toolCatalog[key] : undefined;
}

// The executable a tool is called by on the machine.
export const toolBin = (key: string, entry: ToolEntry | undefined = toolEntry(key)) => entry?.binName ?? key;
