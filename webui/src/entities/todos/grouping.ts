// The sidebar's todo list: the active todo first, then one group per project group tag (every
// non-archived group, also an empty one unless a filter narrows the list), then the untagged
// todos. Within a group the newest activity comes first and DONE todos after all others.
import type { ProjectGroup, Todo } from '../../lib/api/router';

export interface TodoGroup {
  key: string;
  label: string | null;
  todos: readonly Todo[];
}

export function byActivity(a: Todo, b: Todo): number {
  const done = Number(a.status === 'DONE') - Number(b.status === 'DONE');
  return done || b.lastActivityAt - a.lastActivityAt;
}

// The groups the sidebar lists, in their order.
export const listedGroups = (groups: readonly ProjectGroup[]) => [...groups].filter((g) => !g.archived).sort((a, b) => a.order - b.order);

export const UNTAGGED_KEY = 'untagged';

// The todos of each of the sidebar's groups (by key), in the order given; `tags`: the listed
// groups' slugs.
export function bucketByGroup(todos: readonly Todo[], tags: ReadonlySet<string>): Map<string, Todo[]> {
  const out = new Map<string, Todo[]>();
  for (const t of todos) {
    const key = t.groupTag && tags.has(t.groupTag) ? `group:${t.groupTag}` : UNTAGGED_KEY;
    const list = out.get(key);
    if (list) list.push(t);
    else out.set(key, [t]);
  }
  return out;
}

// The sidebar's groups from the listed groups and each group's todos in their order.
export function assembleGroups(listed: readonly ProjectGroup[], todosOf: (key: string) => readonly Todo[], active: Todo | undefined, filtered: boolean): TodoGroup[] {
  const out: TodoGroup[] = [];
  if (active) out.push({ key: 'active', label: null, todos: [active] });
  for (const g of listed) {
    const key = `group:${g.slug}`;
    const todos = todosOf(key);
    if (todos.length || !filtered) out.push({ key, label: g.name, todos });
  }
  const untagged = todosOf(UNTAGGED_KEY);
  if (untagged.length) out.push({ key: UNTAGGED_KEY, label: null, todos: untagged });
  return out;
}

export function groupTodos(
  todos: readonly Todo[],
  groups: readonly ProjectGroup[],
  opts: { activeTodoId?: string | null; exclude?: ReadonlySet<string>; filtered?: boolean } = {},
): TodoGroup[] {
  const shown = todos.filter((t) => !opts.exclude?.has(t.id));
  const active = shown.find((t) => t.id === opts.activeTodoId);
  const listed = listedGroups(groups);
  const buckets = bucketByGroup(
    shown.filter((t) => t !== active),
    new Set(listed.map((g) => g.slug)),
  );
  return assembleGroups(listed, (key) => (buckets.get(key) ?? []).sort(byActivity), active, Boolean(opts.filtered));
}
