// The sidebar's todos: the open one, the heading with its people filter, and the project's list.
// The only part of the sidebar that reads the list's rows, so that a write into the list (a drop
// on the board, a push) draws this part again and not the sidebar around it.
import { useMemo, useState } from 'react';
import { rowInPages } from '../../lib/api/todoLists';
import { useQueryClient } from '@tanstack/react-query';
import { useAppUser } from '../../entities/auth';
import { useProjectGroups } from '../../entities/projects';
import { todoQuery } from '../../entities/todos';
import { PeopleFilterButton } from './PeopleMenu';
import { SidebarTodoList } from './SidebarTodoList';
import { TodoRow } from './TodoRow';
import { listPages, useBoardData, usePeopleFilterSaver } from './useBoardData';
import type { ProjectGroup } from '../../lib/api/router';

// While the groups load: one list, so that the sidebar's groups are not worked out anew each time.
const NO_GROUPS: ProjectGroup[] = [];

export function SidebarTodos({ projectId, activeTodoId, phone }: { projectId: string | null; activeTodoId: string | null; phone: boolean }) {
  const user = useAppUser();
  const { list, members, people } = useBoardData(projectId);
  const groups = useProjectGroups(projectId);
  const pages = listPages(list);
  const qc = useQueryClient();
  const savePeople = usePeopleFilterSaver(projectId);
  const [listOpen, setListOpen] = useState(true);
  const expanded = phone || listOpen;
  const openIds = useMemo(() => new Set(activeTodoId ? [activeTodoId] : []), [activeTodoId]);
  // The open todo as the list or its page loaded it; the sidebar does not fetch it itself.
  const activeTodo = activeTodoId ? (rowInPages(pages, activeTodoId) ?? qc.getQueryData(todoQuery(activeTodoId).queryKey)) : undefined;
  const activeRow = activeTodo && activeTodo.projectId === projectId ? activeTodo : null;
  return (
    <>
      {activeRow ? (
        <ul className="todo-rows open-todos" aria-label="Open todos">
          <TodoRow todo={activeRow} active onRename={() => undefined} onDone={() => undefined} />
        </ul>
      ) : null}
      <div className="todos-heading">
        <button type="button" className="nav-row todos-toggle" aria-expanded={expanded} onClick={() => setListOpen(!listOpen)} disabled={phone}>
          <span aria-hidden="true">{expanded ? '▾' : '▸'}</span> TODOs
        </button>
        {members.data && members.data.length > 1 ? (
          <PeopleFilterButton members={members.data} meId={user?.id} selected={people} onChange={savePeople} />
        ) : null}
      </div>
      {expanded && projectId ? (
        list.isPending ? (
          <div className="sidebar-todos" aria-busy="true" aria-label="Loading todos">
            {[0, 1, 2, 3].map((i) => (
              <div key={i} className="row-skeleton" />
            ))}
          </div>
        ) : list.isError ? (
          <div className="sidebar-note" role="alert">
            <p>Could not load the todos.</p>
            <button type="button" onClick={() => void list.refetch()}>
              Retry
            </button>
          </div>
        ) : pages.every((p) => p.items.length === 0) ? (
          <p className="sidebar-note">No todos in this project yet.</p>
        ) : (
          <SidebarTodoList
            projectId={projectId}
            pages={pages}
            groups={groups.data ?? NO_GROUPS}
            people={people}
            activeTodoId={activeTodoId}
            exclude={openIds}
            hasMore={Boolean(list.hasNextPage)}
            loadMore={() => void list.fetchNextPage()}
            loadingMore={list.isFetchingNextPage}
          />
        )
      ) : (
        <div className="sidebar-spacer" />
      )}
    </>
  );
}
