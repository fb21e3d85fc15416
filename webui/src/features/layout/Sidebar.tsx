// The sidebar: logo, project picker, the board link, the open todo, the project's todos, and at
// the bottom this machine's bridge, downloads and the signed-in user's menu.
import type { ReactNode } from 'react';
import { useRouter } from '@tanstack/react-router';
import type { Project } from '../../lib/api/router';
import { useAppUser, useUserSettings } from '../../entities/auth';
import { BridgeToggle } from '../bridge';
import { useAgentDialogAddress } from '../../entities/agents';
import { openSettings } from '../../entities/settings';
import { AccountLinks } from '../billing';
import { useProjectList } from '../../entities/projects';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from '../../components/ui/dropdown-menu';
import { AppLink } from './AppLink';
import { UserMenu } from './UserMenu';
import { SidebarTodos } from './SidebarTodos';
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
  const setSidebarOpen = useLayoutStore((s) => s.setSidebarOpen);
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
      <SidebarTodos projectId={projectId} activeTodoId={activeTodoId} phone={phone} />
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
