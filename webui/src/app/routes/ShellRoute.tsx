// The shell layout: the workspace, with the child route's own part (a search value to take,
// nothing else) beside it.
import { Outlet } from '@tanstack/react-router';
import { Workspace } from './Workspace';

export function ShellRoute() {
  return (
    <Workspace>
      <Outlet />
    </Workspace>
  );
}
