// The project's todos in the sidebar, grouped; collapsed to its area until the user expands it.
import { memo, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../lib/api/trpc';
import { useUpdateTodoContent, type PeopleSelection, type TodoGroup } from '../../entities/todos';
import type { ProjectGroup, Todo, TodoPage } from '../../lib/api/router';
import { TodoRow } from './TodoRow';
import { showAction, showError } from '../../components/ui/toast';
import { useSidebarGroups } from './useSidebarGroups';

const OVERFLOW_SLACK_PX = 4;

interface RowActions {
  rename(todoId: string, content: string): void;
  done(todoId: string, done: boolean): void;
  remove(todoId: string): void;
}

// A row drawn again only when its todo or its being open changes: a write into the list (a drop on
// the board, a push) replaces the row of one todo and keeps the others'.
const ListedTodoRow = memo(function ListedTodoRow({ todo, active, actions }: { todo: Todo; active: boolean; actions: RowActions }) {
  return (
    <TodoRow
      todo={todo}
      active={active}
      onRename={(content) => actions.rename(todo.id, content)}
      onDone={(done) => actions.done(todo.id, done)}
      onDelete={() => actions.remove(todo.id)}
    />
  );
});

// A group drawn again only when its todos or the open todo change: a write into the list changes
// the groups of one todo, and the sidebar holds every loaded todo.
const ListedGroup = memo(function ListedGroup({ group, activeTodoId, actions }: { group: TodoGroup; activeTodoId: string | null; actions: RowActions }) {
  return (
    <section className="todo-group" aria-label={group.label ?? undefined}>
      {group.label ? <h3 className="todo-group-label">{group.label}</h3> : null}
      <ul className="todo-rows">
        {group.todos.map((t) => (
          <ListedTodoRow key={t.id} todo={t} active={t.id === activeTodoId} actions={actions} />
        ))}
        {group.todos.length === 0 ? <li className="todo-group-empty">Nothing here yet</li> : null}
      </ul>
    </section>
  );
});

export function SidebarTodoList({
  projectId,
  pages,
  groups,
  people,
  activeTodoId,
  exclude,
  hasMore,
  loadMore,
  loadingMore,
}: {
  projectId: string;
  pages: readonly TodoPage[];
  groups: ProjectGroup[];
  people: PeopleSelection;
  activeTodoId: string | null;
  exclude: ReadonlySet<string>;
  hasMore: boolean;
  loadMore(): void;
  loadingMore: boolean;
}) {
  const rename = useUpdateTodoContent(projectId);
  const qc = useQueryClient();
  const status = useMutation(
    trpc.todo.updateStatus.mutationOptions({
      onSettled: () => qc.invalidateQueries({ queryKey: trpc.todo.list.infiniteQueryKey({ projectId }) }),
    }),
  );
  const listKey = trpc.todo.list.infiniteQueryKey({ projectId });
  const restore = useMutation(
    trpc.todo.restore.mutationOptions({
      onError: (e) => showError('The todo could not be restored', e.message),
      onSettled: () => qc.invalidateQueries({ queryKey: listKey }),
    }),
  );
  // Deleting says so with a way back, which restores the todo as it was.
  const remove = useMutation(
    trpc.todo.delete.mutationOptions({
      onSuccess: (_r, { todoId }) => showAction('Todo deleted', '', 'Undo', () => restore.mutate({ todoId })),
      onError: (e) => showError('The todo could not be deleted', e.message),
      onSettled: () => qc.invalidateQueries({ queryKey: listKey }),
    }),
  );
  const { mutate: renameTodo } = rename;
  const { mutate: setStatus } = status;
  const { mutate: removeTodo } = remove;
  const actions = useMemo<RowActions>(
    () => ({
      rename: (todoId, content) => renameTodo({ todoId, content }),
      done: (todoId, done) => setStatus({ todoId, status: done ? 'DONE' : 'READY' }),
      remove: (todoId) => removeTodo({ todoId }),
    }),
    [renameTodo, setStatus, removeTodo],
  );
  const grouped = useSidebarGroups({ pages, groups, people, activeTodoId, exclude });
  const area = useRef<HTMLDivElement>(null);
  const [expanded, setExpanded] = useState(false);
  const [overflows, setOverflows] = useState(false);
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const measure = () => setOverflows(el.scrollHeight - el.clientHeight > OVERFLOW_SLACK_PX);
    measure();
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    ro?.observe(el);
    return () => ro?.disconnect();
  }, [grouped, expanded]);

  return (
    <div className="sidebar-todos" data-expanded={expanded || undefined}>
      <div ref={area} className="sidebar-todos-area">
        {grouped.map((g) => (
          <ListedGroup key={g.key} group={g} activeTodoId={activeTodoId} actions={actions} />
        ))}
        {hasMore && (expanded || !overflows) ? (
          <button type="button" className="link-button" onClick={loadMore} disabled={loadingMore}>
            {loadingMore ? 'Loading…' : 'Load more'}
          </button>
        ) : null}
      </div>
      {overflows && !expanded ? (
        <div className="sidebar-todos-fade">
          <button type="button" className="link-button" onClick={() => setExpanded(true)}>
            Show all
          </button>
        </div>
      ) : null}
    </div>
  );
}
