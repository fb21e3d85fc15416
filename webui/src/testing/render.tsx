// Rendering for tests: a component with a fresh query cache around it, or the application's
// router at a path (memory history, so nothing touches the page's address). Query the result by
// role and accessible name (screen.findByRole('dialog', { name: 'Quellmoth' })).
import type { ReactNode } from 'react';
import { render, type RenderResult } from '@testing-library/react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { createMemoryHistory, createRouter, RouterProvider, type AnyRoute } from '@tanstack/react-router';
import { createQueryClient } from '../lib/api/queryClient';
import { createAppRouter } from '../app/router';

export interface Rendered extends RenderResult {
  queryClient: QueryClient;
}

// Retries off: a failing query shows its error at once instead of after the back-off.
export function testQueryClient(): QueryClient {
  const qc = createQueryClient();
  qc.setDefaultOptions({ queries: { ...qc.getDefaultOptions().queries, retry: false } });
  return qc;
}

export function renderWithProviders(node: ReactNode, queryClient = testQueryClient()): Rendered {
  const result = render(<QueryClientProvider client={queryClient}>{node}</QueryClientProvider>);
  return { ...result, queryClient };
}

// The application's own route tree, or a tree of the test's, at `path`.
export async function renderRoute(path: string, opts: { routeTree?: AnyRoute; queryClient?: QueryClient } = {}) {
  const queryClient = opts.queryClient ?? testQueryClient();
  const history = createMemoryHistory({ initialEntries: [path] });
  const router = opts.routeTree
    ? createRouter({ routeTree: opts.routeTree, history, context: { queryClient }, defaultPreloadStaleTime: 0 })
    : createAppRouter(queryClient, history);
  await router.load();
  const result = render(
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router as ReturnType<typeof createAppRouter>} />
    </QueryClientProvider>,
  );
  return { ...result, queryClient, router };
}
