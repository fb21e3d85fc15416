// The root route: its context carries the query cache, so loaders fill the same cache that the
// screens read (`context.queryClient.ensureQueryData(options)` in a loader, the same options in
// `useSuspenseQuery` in the component).
import { createRootRouteWithContext, Outlet } from '@tanstack/react-router';
import type { QueryClient } from '@tanstack/react-query';
import { Toaster } from '../../components/ui/toast';
import { TooltipProvider } from '../../components/ui/tooltip';
import { WindowChrome } from '../WindowChrome';

export interface RouterContext {
  queryClient: QueryClient;
}

function Root() {
  return (
    <TooltipProvider>
      <WindowChrome />
      <Outlet />
      <Toaster />
    </TooltipProvider>
  );
}

export const rootRoute = createRootRouteWithContext<RouterContext>()({ component: Root });
