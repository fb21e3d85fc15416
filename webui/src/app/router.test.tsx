// The route tree's guards, and the rule that a loader and its component share one set of query
// options: the loader fills the cache, the component reads it without a second request.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen, within } from '@testing-library/react';
import { createMemoryHistory, createRootRouteWithContext, createRoute } from '@tanstack/react-router';
import { useSuspenseQuery } from '@tanstack/react-query';
import { trpc } from '../lib/api/trpc';
import { queryClient } from '../lib/api/queryClient';
import { renderRoute } from '../testing/render';
import { createAppRouter } from './router';
import type { RouterContext } from './routes/root';
import { RouteError } from './routes/RouteError';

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

const VIEW = '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';

function outcome(router: Awaited<ReturnType<typeof land>>): string {
  // An address no route takes marks the root match; a guard's notFound() marks its own.
  const notFound = router.state.matches.some((m) => (m as { _notFound?: boolean })._notFound || m.status === 'notFound');
  if (notFound) return 'not found';
  return router.state.matches[router.state.matches.length - 1]!.routeId as string;
}

describe('route guards', () => {
  it.each([
    ['/', '/main/shell/'],
    ['/board', '/main/shell/board'],
    ['/default/', '/main/shell/$viewId/'],
    [`/${VIEW}/`, '/main/shell/$viewId/'],
    ['/index.html/', 'not found'],
    ['/default/board', '/main/shell/$viewId/board'],
    ['/x/board', 'not found'],
    ['/t/abc', 'not found'],
    [`/t/${TODO}`, '/main/shell/t/$todoId'],
    ['/new', '/main/shell/new'],
    ['/default/new', '/main/shell/$viewId/new'],
    ['/other/new', 'not found'],
    ['/brand', '/main/shell/brand'],
    ['/x/brand', 'not found'],
    ['/todos', '/main/shell/todos'],
    ['/billing', '/main/shell/billing'],
    ['/usage', '/main/shell/usage'],
    ['/coupon', '/main/shell/coupon'],
    ['/shell', '/main/shell/shell'],
    ['/downloads', '/main/shell/downloads/'],
    ['/downloads/app', '/main/downloads/downloads/$client'],
    ['/downloads/ide', '/main/downloads/downloads/$client'],
    ['/downloads/nope', 'not found'],
    ['/claim/tok123', '/main/claim/$token'],
    ['/share/s1', '/main/share/$shareId'],
    ['/template/t1', '/main/template/$templateId'],
    ['/browser', '/browser'],
    ['/todo/abc', 'not found'],
    ['/todos/abc', 'not found'],
    [`/x/${TODO}`, 'not found'],
    [`/todo/x/${TODO}`, 'not found'],
    ['/a/b/c/d', 'not found'],
  ])('%s: %s', async (path, want) => {
    expect(outcome(await land(path))).toBe(want);
  });

  it.each([`/todo/${TODO}`, `/todos/${TODO}`, `/todo/default/${TODO}`, `/default/${TODO}`, `/${VIEW}/${TODO}`])(
    'replaces %s with "/t/{todoId}", so back skips it',
    async (path) => {
      const router = await land(path);
      expect(router.state.location.pathname).toBe(`/t/${TODO}`);
      expect(router.history.length).toBe(1);
    },
  );

  it.each([
    ['/billing', false, '/billing'],
    ['/plan', false, '/plan'],
    ['/billing', true, '/usage'],
    ['/plan', true, '/usage'],
  ])('%s in the mobile shell (%s) lands on %s', async (path, mobile, want) => {
    if (mobile) vi.stubGlobal('Capacitor', {});
    const router = await land(path);
    expect(router.state.location.pathname).toBe(want);
    expect(router.history.length).toBe(1);
  });

  it('shows the not-found page for an unknown address', async () => {
    await renderRoute('/a/b/c/d', { queryClient: queryClient() });
    expect(await screen.findByRole('heading', { name: 'This TODO doesn’t exist yet' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Back to home' }).getAttribute('href')).toBe('/');
  });
});

describe('route error', () => {
  it('shows what failed, with Reload and Back to home', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const root = createRootRouteWithContext<RouterContext>()();
    const page = createRoute({
      getParentRoute: () => root,
      path: '/',
      loader: () => {
        throw new Error('The todo list could not be read');
      },
      errorComponent: RouteError,
    });
    await renderRoute('/', { routeTree: root.addChildren([page]) });
    const alert = await screen.findByRole('alert');
    expect(within(alert).getByRole('heading', { name: 'This page didn’t load' })).toBeTruthy();
    expect(alert.textContent).toContain('Something broke on our side. Reloading usually fixes it.');
    expect(alert.textContent).toContain('The todo list could not be read');
    expect(within(alert).getByRole('button', { name: 'Reload' })).toBeTruthy();
    expect(within(alert).getByRole('button', { name: 'Back to home' })).toBeTruthy();
    vi.restoreAllMocks();
  });
});

describe('search values', () => {
  const searchOf = async (path: string) => {
    const router = await land(path);
    return router.state.matches[router.state.matches.length - 1]!.search;
  };
  it.each([
    // Strings as they stand: "0", "42" and "true" are not numbers or booleans here.
    ['/new?prompt=42&animate=0&requirements=a,%20b', { prompt: '42', animate: '0', requirements: 'a, b' }],
    ['/new?prompt=true', { prompt: 'true' }],
    ['/new?prompt=%7B%22a%22%3A1%7D', { prompt: '{"a":1}' }],
    ['/default/new?prompt=hi&other=1', { prompt: 'hi' }],
    [`/brand?todo=${TODO}`, { todo: TODO }],
    ['/brand?todo=abc', { todo: undefined }],
    ['/coupon?code=SPRING', { code: 'SPRING' }],
    ['/share/s1?animate=0', { animate: '0' }],
    ['/template/t1', { animate: undefined }],
  ])('%s', async (path, want) => {
    const search = await searchOf(path);
    expect(search).toMatchObject(want);
    for (const [k, v] of Object.entries(want)) if (v === undefined) expect(search).not.toHaveProperty(k, expect.anything());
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
