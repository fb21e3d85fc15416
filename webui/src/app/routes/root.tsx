// The root route: its context carries the query cache, so loaders fill the same cache that the
// screens read (`context.queryClient.ensureQueryData(options)` in a loader, the same options in
// `useSuspenseQuery` in the component).
import { createRootRouteWithContext, Outlet } from '@tanstack/react-router';
import type { QueryClient } from '@tanstack/react-query';
import { Toaster } from '../../components/ui/toast';
import { WindowChrome } from '../WindowChrome';

export interface RouterContext {
  queryClient: QueryClient;
}

function Root() {
  return (
    <>
      <WindowChrome />
      <Outlet />
      <Toaster />
    </>
  );
}

export const rootRoute = createRootRouteWithContext<RouterContext>()({ component: Root });
