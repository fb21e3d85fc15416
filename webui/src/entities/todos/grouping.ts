// The sidebar's todo list: the active todo first, then one group per project group tag (every
// non-archived group, also an empty one unless a filter narrows the list), then the untagged
// todos. Within a group the newest activity comes first and DONE todos after all others.
import type { ProjectGroup, Todo } from '../../lib/api/router';

export interface TodoGroup {
  key: string;
  label: string | null;
  todos: Todo[];
}

export function byActivity(a: Todo, b: Todo): number {
  const done = Number(a.status === 'DONE') - Number(b.status === 'DONE');
  return done || b.lastActivityAt - a.lastActivityAt;
}

export function groupTodos(
  todos: readonly Todo[],
  groups: readonly ProjectGroup[],
  opts: { activeTodoId?: string | null; exclude?: ReadonlySet<string>; filtered?: boolean } = {},
): TodoGroup[] {
  const shown = todos.filter((t) => !opts.exclude?.has(t.id));
  const active = shown.find((t) => t.id === opts.activeTodoId);
  const rest = shown.filter((t) => t !== active);
  const out: TodoGroup[] = [];
  if (active) out.push({ key: 'active', label: null, todos: [active] });
  const listed = [...groups].filter((g) => !g.archived).sort((a, b) => a.order - b.order);
  const tags = new Set(listed.map((g) => g.slug));
  for (const g of listed) {
    const inGroup = rest.filter((t) => t.groupTag === g.slug).sort(byActivity);
    if (inGroup.length || !opts.filtered) out.push({ key: `group:${g.slug}`, label: g.name, todos: inGroup });
  }
  const untagged = rest.filter((t) => !t.groupTag || !tags.has(t.groupTag)).sort(byActivity);
  if (untagged.length) out.push({ key: 'untagged', label: null, todos: untagged });
  return out;
}
