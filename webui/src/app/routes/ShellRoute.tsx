// The shell layout: the workspace, with the child route's own part (a search value to take,
// nothing else) beside it. The workspace follows the address on its own, so an address the
// routes refuse must not reach it: it would draw a board for "/foo". The tooltips' provider is
// here rather than at the root: it brings their positioning code, which the sign-in screen does
// not need to load before it is drawn.
import { Outlet, useRouterState } from '@tanstack/react-router';
import { Workspace } from './Workspace';
import { NotFound } from './NotFound';
import { TooltipProvider } from '../../components/ui/tooltip';

export function ShellRoute() {
  const refused = useRouterState({ select: (s) => s.matches.some((m) => m.status === 'notFound') });
  if (refused) return <NotFound />;
  return (
    <TooltipProvider>
      <Workspace>
        <Outlet />
      </Workspace>
    </TooltipProvider>
  );
}
