// The frame of the signed-in application for one project view: what fills the main area, and the
// sidebar or the floating top bar around it.
import type { ReactNode } from 'react';
import { useAppUser } from '../../entities/auth';
import { useProjectMembers, useViewStore } from '../../entities/projects';
import { BoardPage } from './BoardPage';
import { FloatingBars } from './FloatingLayout';
import { Sidebar } from './Sidebar';
import { useLayoutStore } from '../../entities/layout';
import { SidebarIcon } from './icons';
import { NewTodoShortcut } from './NewTodoShortcut';

export type LayoutPage = 'registry' | 'brand' | 'new' | 'downloads' | 'plan' | 'billing' | 'usage' | 'team' | 'coupon';

export interface AppLayoutProps {
  // The effective project view id ("default" or a project id), the active todo and page.
  viewId: string | null;
  todoId: string | null;
  page: LayoutPage | null;
  // The todo fills the main area (on a wide screen) rather than floating over the board.
  todoInMain: boolean;
  // A shared project's seed view is being claimed.
  claiming: boolean;
  floating: boolean;
  phone: boolean;
  // The screen of a page or of the todo, as its route renders it; the board otherwise.
  children?: ReactNode;
}

function useReadOnly(projectId: string | null, claiming: boolean): boolean {
  const me = useAppUser((u) => u?.id);
  const members = useProjectMembers(projectId);
  if (claiming) return true;
  const role = members.data?.find((m) => m.userId === me)?.role;
  return role === 'viewer';
}

export function AppLayout(props: AppLayoutProps) {
  const resolved = useViewStore((s) => s.projectId);
  const projectId = resolved ?? (props.viewId && props.viewId !== 'default' ? props.viewId : null);
  const { sidebarOpen, setSidebarOpen } = useLayoutStore();
  const readOnly = useReadOnly(projectId, props.claiming);
  const onBoard = !props.todoInMain && (props.page === null || ((props.page === 'registry' || props.page === 'new') && props.claiming));
  const main = onBoard ? <BoardPage projectId={projectId} readOnly={readOnly} /> : props.children;
  // The same places that show "New TODO" answer its key binding.
  const newTodoKey = props.phone || readOnly || !projectId ? null : <NewTodoShortcut projectId={projectId} />;

  if (props.floating) {
    // The brand, downloads, account and registry pages carry the account controls alone; a todo
    // open on a phone fills the screen without bars.
    const controls = props.phone && props.todoId ? 'none' : onBoard || props.page === null || props.page === 'new' ? 'all' : 'account';
    return (
      <div className="app-shell" data-layout="floating">
        {newTodoKey}
        <FloatingBars projectId={projectId} controls={controls} phone={props.phone} place={`${projectId}|${props.page}|${props.todoId}`} />
        <main className="main-area">{main}</main>
      </div>
    );
  }
  const open = sidebarOpen && !(props.phone && props.todoId);
  const toggle = (
    <button
      type="button"
      className="icon-button sidebar-toggle"
      aria-label={open ? 'Close sidebar' : 'Open sidebar'}
      aria-expanded={open}
      onClick={() => setSidebarOpen(!open)}
    >
      <SidebarIcon />
    </button>
  );
  return (
    <div className="app-shell" data-layout="sidebar" data-sidebar={open ? 'open' : 'closed'}>
      {newTodoKey}
      {open ? (
        <Sidebar projectId={projectId} activeTodoId={props.todoId} boardActive={props.page === null && !props.todoId} phone={props.phone} readOnly={readOnly} toggle={toggle} />
      ) : null}
      <main className="main-area">
        {open ? null : toggle}
        {main}
      </main>
    </div>
  );
}
