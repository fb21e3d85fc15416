// "Auto-group loaded TODOs": the service suggests a group for each loaded todo without one; the
// suggestions still valid after the groups are reloaded are applied, and can be undone.
import type { ProjectGroup, Todo } from '../../../lib/api/router';
import { isGone } from './groups';

export const AUTO_GROUP_MAX = 1_000;
const TEXT_MAX = 8_000;
const MIN_CONTENT = 3;

export interface AutoGroupDeps {
  // The loaded todos as they are now (read again after the suggestions arrive).
  todos(): readonly Todo[];
  suggest(texts: string[]): Promise<(string | null)[]>;
  reloadGroups(): Promise<readonly ProjectGroup[]>;
  move(todoId: string, groupTag: string | null): Promise<unknown>;
  // False once the user left the project: the run's results are dropped.
  current(): boolean;
  notify(kind: 'error' | 'warning' | 'info', title: string, text?: string): void;
  progress(on: boolean): void;
  undoable(title: string, undo: () => void): void;
}

export type AutoGroupOutcome = 'busy' | 'none' | 'too-many' | 'unavailable' | 'no-matches' | 'left' | 'grouped';

export const candidates = (todos: readonly Todo[]) =>
  todos.filter((t) => !t.groupTag && !isGone(t) && (t.content ?? '').trim().length >= MIN_CONTENT);

export function createAutoGrouper(deps: AutoGroupDeps) {
  let running = false;
  async function run(): Promise<AutoGroupOutcome> {
    if (running) return 'busy';
    // What was sent, as it was: a todo edited while the service thinks is left alone.
    const picked = candidates(deps.todos()).map((t) => ({ id: t.id, content: t.content }));
    if (!picked.length) return 'none';
    if (picked.length > AUTO_GROUP_MAX) {
      deps.notify('warning', 'Categorize up to 1,000 tasks at a time.');
      return 'too-many';
    }
    running = true;
    deps.progress(true);
    try {
      let slugs: (string | null)[];
      try {
        slugs = await deps.suggest(picked.map((t) => t.content.slice(0, TEXT_MAX)));
      } catch {
        if (deps.current()) deps.notify('error', 'Categorization unavailable', 'No tasks were moved. Try again later.');
        return 'unavailable';
      }
      const groups = await deps.reloadGroups();
      if (!deps.current()) return 'left';
      const open = new Set(groups.filter((g) => !g.archived).map((g) => g.slug));
      const now = new Map(deps.todos().map((t) => [t.id, t]));
      const moves = picked.flatMap((was, i) => {
        const slug = slugs[i];
        const todo = now.get(was.id);
        const valid = slug && open.has(slug) && todo && !todo.groupTag && !isGone(todo) && todo.content === was.content;
        return valid ? [{ todoId: was.id, slug }] : [];
      });
      if (!moves.length) {
        deps.notify('info', 'No confident matches. Nothing moved.');
        return 'no-matches';
      }
      const results = await Promise.allSettled(moves.map((m) => deps.move(m.todoId, m.slug)));
      if (!deps.current()) return 'left';
      const done = moves.filter((_, i) => results[i]!.status === 'fulfilled');
      if (done.length < moves.length) deps.notify('warning', 'Some tasks could not be moved', `${done.length} of ${moves.length} tasks grouped.`);
      if (done.length) {
        deps.undoable(`Grouped ${done.length} ${done.length === 1 ? 'todo' : 'todos'}`, () => {
          const still = new Map(deps.todos().map((t) => [t.id, t.groupTag]));
          for (const m of done) if (still.get(m.todoId) === m.slug) void deps.move(m.todoId, null);
        });
      }
      return 'grouped';
    } finally {
      running = false;
      deps.progress(false);
    }
  }
  return { run, isRunning: () => running };
}
