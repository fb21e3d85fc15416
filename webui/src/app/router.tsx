// The router: the route tree, the query cache in its context, and the settings every route
// shares.
import { createRouter, type RouterHistory } from '@tanstack/react-router';
import type { QueryClient } from '@tanstack/react-query';
import { queryClient } from '../lib/api/queryClient';
import { routeTree } from './routes/tree';
import { NotFound } from './routes/NotFound';
import { RouteError } from './routes/RouteError';
import { parsePlainSearch, stringifyPlainSearch } from './routes/search';
import { registerNavigator } from '../entities/workspace';

export function createAppRouter(client: QueryClient, history?: RouterHistory) {
  return createRouter({
    routeTree,
    history,
    context: { queryClient: client },
    defaultPreload: 'intent',
    // The query cache decides what is fresh; a preload always asks it.
    defaultPreloadStaleTime: 0,
    scrollRestoration: true,
    defaultStructuralSharing: true,
    defaultNotFoundComponent: NotFound,
    defaultErrorComponent: RouteError,
    notFoundMode: 'root',
    parseSearch: parsePlainSearch,
    stringifySearch: stringifyPlainSearch,
  });
}

export type AppRouter = ReturnType<typeof createAppRouter>;

declare module '@tanstack/react-router' {
  interface Register {
    router: AppRouter;
  }
}

let instance: AppRouter | null = null;
export function appRouter(): AppRouter {
  if (!instance) {
    const router = createAppRouter(queryClient());
    registerNavigator((path, replace) => void router.navigate({ href: path, replace }));
    instance = router;
  }
  return instance;
}
