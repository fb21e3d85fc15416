// Per-todo overrides of the agent's settings, kept for the browser session: a model, a thinking
// level and permission rules chosen for one todo. An entry left without values goes away.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { emptyRules, hasAnyRule, normalizeRules, setRule, type PermissionRules } from '../../../lib/permissions';

export interface TodoOverride {
  model?: string;
  thinkingLevel?: string;
  lastSubmittedModel?: string;
  lastSubmittedAt?: number;
  permissions?: PermissionRules;
}

interface TodoSessionPermissionsState {
  entries: Record<string, TodoOverride>;
  set(todoId: string, patch: TodoOverride): void;
  // Without a key: the whole entry.
  clear(todoId: string, key?: keyof TodoOverride): void;
  addAllow(todoId: string, patterns: readonly string[]): void;
  removePattern(todoId: string, pattern: string): void;
  clearPermissions(todoId: string): void;
}

// Undefined values and rules without any pattern do not count.
function tidy(entry: TodoOverride): TodoOverride | null {
  const out: TodoOverride = {};
  for (const [k, v] of Object.entries(entry) as [keyof TodoOverride, unknown][]) {
    if (v === undefined || v === null) continue;
    if (k === 'permissions') {
      if (hasAnyRule(v as PermissionRules)) out.permissions = v as PermissionRules;
    } else (out as Record<string, unknown>)[k] = v;
  }
  return Object.keys(out).length ? out : null;
}

export const useTodoSessionPermissions = create<TodoSessionPermissionsState>()(
  persist(
    (set) => {
      const update = (todoId: string, fn: (e: TodoOverride) => TodoOverride) =>
        set((s) => {
          const next = tidy(fn(s.entries[todoId] ?? {}));
          const entries = { ...s.entries };
          if (next) entries[todoId] = next;
          else delete entries[todoId];
          return { entries };
        });
      const rulesOf = (e: TodoOverride) => normalizeRules(e.permissions ?? emptyRules());
      return {
        entries: {},
        set: (todoId, patch) => update(todoId, (e) => ({ ...e, ...patch })),
        clear: (todoId, key) => update(todoId, (e) => (key ? { ...e, [key]: undefined } : {})),
        addAllow: (todoId, patterns) =>
          update(todoId, (e) => ({ ...e, permissions: patterns.reduce((r, p) => setRule(r, p, 'allow'), rulesOf(e)) })),
        removePattern: (todoId, pattern) => update(todoId, (e) => ({ ...e, permissions: setRule(rulesOf(e), pattern, null) })),
        clearPermissions: (todoId) => update(todoId, (e) => ({ ...e, permissions: undefined })),
      };
    },
    {
      name: 'todo-session-permissions',
      version: 2,
      storage: createJSONStorage(() => sessionStorage),
      partialize: (s) => ({ entries: s.entries }),
      // Entries of an older form are dropped rather than guessed at.
      migrate: () => ({ entries: {} }),
    },
  ),
);
