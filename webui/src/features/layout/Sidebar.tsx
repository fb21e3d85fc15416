// The sidebar: logo, project picker, the board link, the open todo, the project's todos, and at
// the bottom this machine's bridge, downloads and the signed-in user's menu.
import { useMemo, useState, type ReactNode } from 'react';
import { useRouter } from '@tanstack/react-router';
import type { Project } from '../../lib/api/router';
import { useAppUser, useUserSettings } from '../../entities/auth';
import { BridgeToggle } from '../bridge';
import { useAgentDialogAddress } from '../../entities/agents';
import { openSettings } from '../../entities/settings';
import { AccountLinks } from '../billing';
import { useProjectList } from '../../entities/projects';
import { todoQuery } from '../../entities/todos';
import { useQueryClient } from '@tanstack/react-query';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from '../../components/ui/dropdown-menu';
import { AppLink } from './AppLink';
import { PeopleFilterButton } from './PeopleMenu';
import { UserMenu } from './UserMenu';
import { SidebarTodoList } from './SidebarTodoList';
import { TodoRow } from './TodoRow';
import { useBoardData, usePeopleFilterSaver } from './useBoardData';
import { useLayoutStore } from '../../entities/layout';
import { DevicesButton } from '../devices';
import { useChatWindowStore } from '../../entities/windows';
import { NotificationBell } from './NotificationBell';

// "auto" shows the picker to users with team access or more than one project.
export function showsProjectPicker(setting: unknown, projects: readonly Project[], teamAccess: boolean): boolean {
  if (setting === 'off') return false;
  if (setting === undefined || setting === 'auto') return teamAccess || projects.length > 1;
  return true;
}

export function ProjectPicker({ projects, current }: { projects: readonly Project[]; current: string | null }) {
  const router = useRouter();
  const name = projects.find((p) => p.id === current)?.name ?? 'Select project';
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="project-picker" aria-label="Select project">
          <span className="project-picker-name">{name}</span>
          <span aria-hidden="true">▾</span>
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        <DropdownMenuRadioGroup value={current ?? ''} onValueChange={(id) => router.history.push(`/${id}`)}>
          {projects.map((p) => (
            <DropdownMenuRadioItem key={p.id} value={p.id}>
              {p.name}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function AgentsButton() {
  const dialog = useAgentDialogAddress();
  return (
    <button type="button" className="nav-row" aria-haspopup="dialog" onClick={() => dialog.open()}>
      Agents
    </button>
  );
}

// Opens a new-todo window; highlighted while any is open.
function NewTodoButton({ projectId }: { projectId: string | null }) {
  const open = useChatWindowStore((s) => s.newTodos.length > 0);
  return (
    <button
      type="button"
      className="nav-row new-todo-row"
      data-active={open || undefined}
      title="New TODO — opens in a popup window"
      onClick={() => useChatWindowStore.getState().addNewTodo(projectId)}
    >
      New TODO
    </button>
  );
}

export function Sidebar({
  projectId,
  activeTodoId,
  boardActive,
  phone,
  readOnly,
  toggle,
}: {
  projectId: string | null;
  activeTodoId: string | null;
  boardActive: boolean;
  phone: boolean;
  readOnly: boolean;
  toggle: ReactNode;
}) {
  const user = useAppUser();
  const settings = useUserSettings();
  const projects = useProjectList();
  const { list, pages, members, groups, people } = useBoardData(projectId);
  const todos = useMemo(() => pages.flatMap((p) => p.items), [pages]);
  const qc = useQueryClient();
  const savePeople = usePeopleFilterSaver(projectId);
  const setSidebarOpen = useLayoutStore((s) => s.setSidebarOpen);
  const [listOpen, setListOpen] = useState(true);
  const expanded = phone || listOpen;
  const openIds = useMemo(() => new Set(activeTodoId ? [activeTodoId] : []), [activeTodoId]);
  // The open todo as the list or its page loaded it; the sidebar does not fetch it itself.
  const activeTodo = activeTodoId ? (todos.find((t) => t.id === activeTodoId) ?? qc.getQueryData(todoQuery(activeTodoId).queryKey)) : undefined;
  const activeRow = activeTodo && activeTodo.projectId === projectId ? activeTodo : null;
  const teamAccess = Boolean((user as { teamAccess?: boolean } | null)?.teamAccess);

  return (
    <nav className="sidebar" aria-label="Sidebar">
      <div className="sidebar-top">
        <AppLink href="/" className="logo" aria-label="Quellmoth">
          Quellmoth
        </AppLink>
        <div className="sidebar-top-actions">
          {user ? <NotificationBell /> : null}
          {toggle}
        </div>
      </div>
      {projects.data && showsProjectPicker(settings?.['showProjectPickerInSidebar'], projects.data, teamAccess) ? (
        <ProjectPicker projects={projects.data} current={projectId} />
      ) : null}
      <AppLink
        href={projectId ? `/${projectId}` : '/'}
        className="nav-row"
        aria-current={boardActive ? 'page' : undefined}
        onClick={(e) => {
          if (phone && e.button === 0) setSidebarOpen(false);
        }}
      >
        Dashboard
      </AppLink>
      {phone || readOnly || !projectId ? null : <NewTodoButton projectId={projectId} />}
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
        ) : todos.length === 0 ? (
          <p className="sidebar-note">No todos in this project yet.</p>
        ) : (
          <SidebarTodoList
            projectId={projectId}
            todos={todos}
            groups={groups.data ?? []}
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
      <footer className="sidebar-footer">
        <AgentsButton />
        <DevicesButton />
        {user ? (
          <button type="button" className="nav-row" aria-haspopup="dialog" onClick={() => openSettings()}>
            Settings
          </button>
        ) : null}
        {user ? <AccountLinks /> : null}
        <AppLink href="/todos" className="nav-row">
          TODO Registry
        </AppLink>
        <div className="sidebar-footer-row">
          <BridgeToggle />
        </div>
        <AppLink href="/downloads" className="nav-row">
          Downloads
        </AppLink>
        <UserMenu />
      </footer>
    </nav>
  );
}
