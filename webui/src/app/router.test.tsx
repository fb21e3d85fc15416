// The route tree's guards, and the rule that a loader and its component share one set of query
// options: the loader fills the cache, the component reads it without a second request.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen } from '@testing-library/react';
import { createMemoryHistory, createRootRouteWithContext, createRoute } from '@tanstack/react-router';
import { useSuspenseQuery } from '@tanstack/react-query';
import { trpc } from '../lib/api/trpc';
import { queryClient } from '../lib/api/queryClient';
import { renderRoute } from '../testing/render';
import { createAppRouter } from './router';
import type { RouterContext } from './routes/root';

const TODO = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

async function land(path: string) {
  const router = createAppRouter(queryClient(), createMemoryHistory({ initialEntries: [path] }));
  await router.load();
  return router;
}

describe('route guards', () => {
  it.each([
    ['/t/abc', 'not found'],
    [`/t/${TODO}`, 'todo'],
    ['/default/', 'view'],
    ['/index.html/', 'not found'],
    ['/todo/abc', 'not found'],
  ])('%s is %s', async (path, kind) => {
    const router = await land(path);
    const ids = router.state.matches.map((m) => m.routeId as string);
    const notFound = router.state.matches.some((m) => (m as { globalNotFound?: boolean }).globalNotFound || m.status === 'notFound');
    expect(notFound ? 'not found' : ids.includes('/main/shell/t/$todoId') ? 'todo' : 'view').toBe(kind);
  });

  it('replaces an old todo address with "/t/{todoId}"', async () => {
    const router = await land(`/todo/${TODO}`);
    expect(router.state.location.pathname).toBe(`/t/${TODO}`);
    expect(router.history.length).toBe(1);
  });

  it('shows the not-found page for an unknown address', async () => {
    await renderRoute('/a/b/c/d', { queryClient: queryClient() });
    expect(await screen.findByRole('heading', { name: 'This TODO doesn’t exist yet' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Back to home' }).getAttribute('href')).toBe('/');
  });
});

describe('loader and component', () => {
  it('share the query options: one request, one cache entry', async () => {
    const fetch = vi.fn(async () => Response.json([{ result: { data: { user: { id: 'u1', email: 'a@b.co' }, settings: null } } }]));
    vi.stubGlobal('fetch', fetch);
    const profile = () => trpc.user.profile.queryOptions({});
    const root = createRootRouteWithContext<RouterContext>()();
    function Profile() {
      const { data } = useSuspenseQuery(profile());
      return <p>{data.user.email}</p>;
    }
    const page = createRoute({
      getParentRoute: () => root,
      path: '/',
      loader: ({ context }) => context.queryClient.ensureQueryData(profile()),
      component: Profile,
    });
    const qc = queryClient();
    await renderRoute('/', { routeTree: root.addChildren([page]), queryClient: qc });
    expect(await screen.findByText('a@b.co')).toBeTruthy();
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(qc.getQueryData(trpc.user.profile.queryKey({}))).toMatchObject({ user: { id: 'u1' } });
  });
});
