// The agent a template brings: its configured name (trimmed) or the template's name, its colour,
// and whether its prompt is private to the template.
import type { TodoTemplate } from '../../../lib/api/router';

export function templateAgent(t: TodoTemplate): { name: string; color: string | null; privatePrompt: boolean } {
  const cfg = t.agentConfig ?? null;
  return { name: cfg?.name?.trim() || t.name, color: cfg?.color ?? null, privatePrompt: Boolean(cfg?.privatePrompt) };
}
