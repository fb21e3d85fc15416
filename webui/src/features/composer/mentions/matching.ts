// The mention being typed and the commands that match it. A mention is the whole text so far:
// "@" and the start of a command name, which is where a command is run from.
import type { Skill } from '../utils/expandCommand';

const TYPING = /^@([A-Za-z0-9_./-]*)$/;

export function mentionQuery(text: string): string | null {
  const m = TYPING.exec(text);
  return m ? m[1]! : null;
}

// The workspace's commands, one per name (any case), a repository's own first as the send
// picks it, ordered by name.
export function commandNames(skills: readonly Skill[]): string[] {
  const byName = new Map<string, Skill>();
  for (const s of skills) {
    if (s.kind !== 'command') continue;
    const key = s.name.toLowerCase();
    const kept = byName.get(key);
    if (!kept || (s.scope === 'repository' && kept.scope !== 'repository')) byName.set(key, s);
  }
  return [...byName.values()].map((s) => s.name).sort((a, b) => a.localeCompare(b));
}

// Names starting with the query first, then names containing it.
export function matchCommands(names: readonly string[], query: string): string[] {
  const q = query.toLowerCase();
  const starts = names.filter((n) => n.toLowerCase().startsWith(q));
  const contains = names.filter((n) => !n.toLowerCase().startsWith(q) && n.toLowerCase().includes(q));
  return [...starts, ...contains];
}
